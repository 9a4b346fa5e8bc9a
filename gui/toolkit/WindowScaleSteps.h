#pragma once

#include <cstdint>

/** Which of the editor window's fixed size steps (80, 100, 120, 140 and 200 % of its unscaled
    size) a host admits, and where the toolbar's grow and shrink buttons lead from the current
    scale. The toolbar's zoom buttons and the editor's window-size actions share it.
*/
struct WindowScaleSteps
{
    /** The largest admissible step is above the current percent. */
    bool canGrow = false;
    /** The smallest admissible step is below the current percent. */
    bool canShrink = false;
    /** The admissible step just below the step nearest to the current percent (percent). */
    float previousStep = 100.0f;
    /** The admissible step just above the step nearest to the current percent (percent). */
    float nextStep = 100.0f;
};

/** A step is admissible when its window width (the unscaled `baseWidth` times the step, in
    single precision) lies in [minWidth, maxWidth]. The neighbours are taken around the nearest
    admissible step (a tie goes to the smaller one), not around the current value, so from 110 %
    the shrink action goes to 80 %. With no admissible step both flags are false and both steps
    100. Pure; message thread.
*/
WindowScaleSteps computeWindowScaleSteps (int32_t currentPercent, uint32_t minWidth, uint32_t maxWidth,
                                          uint32_t baseWidth);
