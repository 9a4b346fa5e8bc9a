#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/toolkit/LMXAtomicSharedPtr.h"
#include "gui/toolkit/LMXComponent.h"
#include "presets/LMXPresetController.h"
#include "presets/LMXPresetRecord.h"
#include "util/LMXSignals.h"

class SkCanvas;

namespace juce
{
class LMXParagraph;

/** One row of the preset list: a preset's name, and its note after a thin-space dash in
    half-strength italics, wrapped to the row's width. The selected row is filled with the
    selection colour with a darker bar on its left; the default preset carries a star left of
    its name.

    A row only reports what the mouse does (`mouseActivity`); its section header selects,
    drags and asks for menus. It takes clicks itself, is opaque and wants the keyboard focus
    (keys it does not take go on to the list, which steps through the presets with the
    arrows).

    The row keeps its laid-out text per width, so layout passes at an unchanged width shape
    nothing.

    Threads: message thread, except `Painter::paint` (render thread).
*/
class LMXPresetElement : public LMXComponent, public LMXSignals::Trackable
{
public:
    /** Draws the row from what the message thread handed over atomically. */
    class Painter : public LMXSkiaComponent::PainterBase
    {
    public:
        explicit Painter (LMXSkiaComponent::Scaffold* scaffold);
        ~Painter() override;

        /** Render thread. */
        void paint (SkCanvas* canvas) override;

        /** The laid-out text; replaced whole. */
        LMXAtomicSharedPtr<LMXParagraph> paragraph;
        std::atomic<int32_t> presetIndex { 0 };
        std::atomic<int32_t> currentIndex { -1 };
        std::atomic<int32_t> favoriteIndex { -1 };
    };

    /** Units left of the text, for the selection bar and the default preset's star. */
    static constexpr float kTextLeft = 28.0f;
    /** Where the text's top goes. */
    static constexpr float kTextTop = 1.25f;
    /** Units added to the text's height. */
    static constexpr int kExtraHeight = 3;

    /** A row for the preset at `index` of the controller's list, following the controller's
        current and favourite preset and its modified flag. Throws std::runtime_error
        ("QVRChecked: value not valid") when the controller has no current preset. */
    LMXPresetElement (std::shared_ptr<LMXPresetController> controller, LMXPresetRecord record, int32_t index);
    ~LMXPresetElement() override;

    /** (uuid as UTF-8, event, true for a release): every press, drag and release on the row. */
    LMXSignals::Signal<void (std::string, const MouseEvent&, bool)> mouseActivity;

    /** Lays the text out for a row of that width (again only when the width changed or the
        layout was dropped), sizes the row to (width, text height + 3) and returns the height. */
    int layoutForWidth (int width);

    /** Slots for the controller's signals. */
    void onModifiedChanged();
    void setCurrentIndex (unsigned index);
    void onFavoriteChanged();

    void mouseDown (const MouseEvent& event) override;
    void mouseDrag (const MouseEvent& event) override;
    void mouseUp (const MouseEvent& event) override;
    /** Never takes a key. */
    bool keyPressed (const KeyPress&) override { return false; }
    /** A new width drops the text layout. */
    void resized() override;

    const LMXPresetRecord& getRecord() const noexcept { return record; }
    int32_t getPresetIndex() const noexcept { return presetIndex; }
    bool isCurrentAndModified() const noexcept { return currentAndModified; }
    /** The width the text was last laid out for; 0 when there is no layout. */
    int32_t getCachedWidth() const noexcept { return cachedWidth; }

    /** The paragraph of a row's text as it is laid out: the name, and with a note the thin-space
        dash and the note in italics, in the text colour. */
    static std::shared_ptr<LMXParagraph> makeParagraph (const LMXPresetRecord& record, uint32_t textColour);

    const std::shared_ptr<Painter> painter;

private:
    void dropTextLayout() noexcept;

    std::shared_ptr<LMXPresetController> controller;
    LMXPresetRecord record;
    int32_t presetIndex = 0;
    bool currentAndModified = false;
    int32_t cachedWidth = 0;
    int32_t cachedHeight = 0;

    JUCE_DECLARE_NON_COPYABLE (LMXPresetElement)
};
} // namespace juce
