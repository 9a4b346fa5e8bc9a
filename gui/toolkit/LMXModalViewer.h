#pragma once

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/toolkit/LMXMetaComponentWithBackground.h"
#include "util/LMXSignals.h"

namespace juce
{
class LMXTextButton;

/** The editor's modal layer: a translucent backdrop over the whole editor that hosts one
    content component at a time (the preset browser or a preset dialog), with an optional
    dismiss button at the top right; Escape closes a dismissable modal.

    The editor decides what to show and keeps the stack of modal states; the viewer owns the
    current content and the dismiss mechanics. A content that is replaced or closed is kept
    alive until the message loop has unwound, so a close requested from inside one of the
    content's own handlers never destroys the content while that handler runs.

    The viewer takes every click over its area (nothing beneath it is reachable) and wants the
    keyboard focus. Message thread, except the painter (render thread) and `isOpen`.
*/
class LMXModalViewer : public LMXMetaComponentWithBackground,
                       public AsyncUpdater,
                       public LMXSignals::Trackable
{
public:
    /** What a modal asks of the viewer, passed by value. */
    struct ModalSettings
    {
        /** Shows the dismiss button and lets Escape close the modal. */
        bool dismissable = false;
        /** Extra values for the content, such as the preset name of an update dialog (key 3). */
        std::map<int, var> keyedValues;

        /** Stores the text under the key as a string value, replacing whatever the key held (an
            integer too). An empty text is stored as an empty string, not as a void value. */
        void set (int key, const String& text) { keyedValues[key] = var (text); }

        /** The same for UTF-8 text: preset names and notes come as std::string, and may hold any
            character, so the bytes are read as UTF-8, never as ASCII. */
        void set (int key, const std::string& utf8)
        {
            const auto length = std::min (utf8.size(), static_cast<size_t> (std::numeric_limits<int>::max()));
            set (key, String::fromUTF8 (utf8.data(), static_cast<int> (length)));
        }

        void set (int key, const char* utf8) { set (key, String::fromUTF8 (utf8 != nullptr ? utf8 : "")); }

        bool operator== (const ModalSettings& other) const
        {
            return dismissable == other.dismissable && keyedValues == other.keyedValues;
        }
    };

    /** Fills the viewer with the backdrop colour at `backdropAlpha`, replacing (not blending
        with) its surface. Render thread. */
    class Painter : public LMXSkiaComponent::PainterBase
    {
    public:
        explicit Painter (LMXSkiaComponent::Scaffold* scaffold);
        ~Painter() override;

        void paint (SkCanvas* canvas) override;

        /** 0.5 until the first modal is presented, then 0.925. Written by the message thread. */
        std::atomic<float> backdropAlpha { 0.5f };
    };

    /** Nothing shown, not open; builds the dismiss button (the glyph U+E906, tooltip
        "Dismiss") and the painter. */
    LMXModalViewer();
    ~LMXModalViewer() override;

    //==============================================================================
    /** Shows `newContent` (null: only the backdrop) as the editor presents a modal: clears the
        previous one, takes the settings, adds the dismiss button when dismissable, covers
        (0, 0, 622, 346) with the advanced pane open or (0, 0, 502, 346) without, becomes
        visible and open, and gives the keyboard focus to the content (or itself). Dimming the
        controls is the editor's. */
    void present (std::shared_ptr<Component> newContent, const ModalSettings& newSettings, bool advancedPaneOpen);

    /** Closes as the editor does when its modal stack runs empty: hides, clears `open`, then
        `clear`. */
    void close();

    /** Removes every child, forgets the settings and retires the content: it is released on
        the next turn of the message loop. */
    void clear();

    /** Emits `dismissed`. The dismiss button and Escape call it. */
    void dismiss();

    /** Emitted by `dismiss`; the editor pops its modal stack. */
    LMXSignals::Signal<void()> dismissed;

    //==============================================================================
    /** Escape closes a dismissable modal; every other key goes to the content. */
    bool keyPressed (const KeyPress& key) override;

    /** The content covers the viewer; the dismiss button keeps its place. */
    void resized() override;

    /** Releases the retired contents, newest first. */
    void handleAsyncUpdate() override;

    //==============================================================================
    /** Whether a modal is shown; the editor's render pass reads it. Any thread. */
    bool isOpen() const noexcept { return open.load(); }

    const ModalSettings& getSettings() const noexcept { return settings; }
    const std::shared_ptr<Component>& getContent() const noexcept { return content; }
    const std::shared_ptr<LMXTextButton>& getDismissButton() const noexcept { return dismissButton; }
    size_t getNumRetiredContents() const noexcept { return retiredContent.size(); }

    /** Editor units of the viewer and where the dismiss button sits. */
    static constexpr int editorHeight = 346, paneOpenWidth = 622, paneClosedWidth = 502;
    static constexpr int dismissButtonSize = 28, dismissButtonInset = 4;

private:
    void resetDismissButton();
    /** Makes the window give the keyboard focus back to the modal's focused component, not to
        the one focused before a popup menu, when it gets the system's focus again. */
    void makeWindowRestoreFocusHere();

    ModalSettings settings;
    std::shared_ptr<LMXTextButton> dismissButton;
    std::shared_ptr<Component> content;
    std::vector<std::shared_ptr<Component>> retiredContent;
    std::atomic<bool> open { false };

public:
    /** Also the component's painter. */
    const std::shared_ptr<Painter> painter;

private:
    JUCE_DECLARE_NON_COPYABLE (LMXModalViewer)
};

} // namespace juce
