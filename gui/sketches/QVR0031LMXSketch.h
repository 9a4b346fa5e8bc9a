#pragma once

#include <array>
#include <memory>

#include "gui/sketches/FilterResponseCalculator.h"
#include "gui/sketches/LMXSketchAbstract.h"
#include "gui/sketches/LMXSketchPublic.h"
#include "gui/sketches/QVRFreqResp.h"
#include "gui/sketches/QVRGRHistory.h"
#include "gui/sketches/QVRLevelIndicator.h"
#include "gui/sketches/QVRLevelMeter.h"
#include "vector/QVRArray.h"

class MeterMessaging;

/** The product's meters and graphs: the side-chain meter with its peak indicator over the
    threshold control, the input and output level meters side by side over the output-gain
    control (the input at half opacity), the mix indicator over the filter-mix control, the
    filter's frequency response in the sidebar and the gain-reduction history.

    Built by the sketch host on the render thread whenever the engine or its configuration
    changes; its constructor registers the four meter queues of the engine's registry (when
    one is given): the input block (3, 0), the host-rate output block (3, 1), the side-chain
    block (2, 0) and the gain value (1, 0). Every frame it recomputes the response curve when a
    filter parameter moved, compares the threshold with the indicator's peak and shows the mix.

    Threads: render thread (construction under the host's mutex, the frames, destruction).
*/
class QVR0031LMXSketch : public LMXSketchAbstract
{
public:
    /** The sketch for a configuration; registers its meters with the registry when it is not
        null. Throws std::bad_alloc when memory cannot be had. */
    QVR0031LMXSketch (LMXSketchSize size, const LMSketchAudioParams& audioParams, MeterMessaging* messaging,
                      LMXClock& clock = LMXClock::system());
    ~QVR0031LMXSketch() override;

    /** The host's factory of this sketch (on a clock for the history's timing). */
    static LMXSketchPublic::SketchFactory factory (LMXClock& clock = LMXClock::system());

    /** Appends an element and keeps the list sorted by draw order (stable). */
    void addSketch (std::shared_ptr<QVRSketch> element);

    void updateFromParameters (float frameSeconds) override;

    /** The colour pair a meter over a control of this colour is given: the light one at 60 %
        of the lightness, the dark one 0.25 lighter than that, both at half alpha. */
    static std::pair<QVRSketchColour, QVRSketchColour> derivedMeterColours (const std::array<float, 3>& controlColour);

    LevelMeterWithIndicator sidechainMeter;
    /** [0] the input level, [1] the output level. */
    std::array<std::shared_ptr<QVRLevelMeter>, 2> levelMeters;
    std::shared_ptr<QVRLevelMeter> mixMeter;
    std::shared_ptr<QVRFreqResp> freqResp;
    std::shared_ptr<QVRGRHistory> grHistory;

    uint32_t responsePointCount = 0;
    QVRArray<float> responseDb;
    QVRArray<float> responseScratch;
    std::unique_ptr<FilterResponseCalculator> responseCalculator;

private:
    void applyDerivedColours (QVRLevelMeter& meter, uint32_t parameter);
};
