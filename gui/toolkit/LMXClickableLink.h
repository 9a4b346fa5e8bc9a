#pragma once

#include "gui/toolkit/LMXAtomicSharedPtr.h"
#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXTextLayout.h"
#include "gui/toolkit/LMXTextStyle.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class SkCanvas;

namespace juce
{
/** A short text in a dialog that opens a web address in the default browser when clicked,
    drawn centred in bold white with a faint underline.

    Threads: message thread, except `Painter::paint` (render thread).
*/
class LMXClickableLink : public LMXComponent
{
public:
    /** Shapes the text on the render thread when it changed and draws it centred. */
    class Painter : public LMXSkiaComponent::PainterBase
    {
    public:
        explicit Painter (LMXSkiaComponent::Scaffold* scaffold);
        ~Painter() override;

        /** Render thread. */
        void paint (SkCanvas* canvas) override;

        /** The text must be shaped again. */
        std::atomic<bool> changed { false };
        /** The text to show; replaced whole by `setLink`. */
        LMXAtomicSharedPtr<std::string> text;
        /** The shaped text. Render thread only. */
        LMXTextLayout layout;

    private:
        const LMXTextStyle linkStyle;
    };

    /** Opens an address; the default launches the desktop's browser. */
    using Opener = std::function<void (const juce::URL&)>;

    LMXClickableLink();
    ~LMXClickableLink() override;

    /** Shows the text and remembers the address it opens. */
    void setLink (const std::string& text, const std::string& address);

    /** Replaces what a click does with the address (tests hand in a recorder). */
    void setOpener (Opener newOpener);

    const juce::URL& getURL() const noexcept { return url; }

    /** The pointing hand over the link. */
    void mouseMove (const MouseEvent& event) override;
    /** Any button, with any modifier, opens the address; nothing without one. */
    void mouseDown (const MouseEvent& event) override;

    /** Made and registered by the constructor. */
    const std::shared_ptr<Painter> painter;

private:
    juce::URL url;
    Opener opener;

    JUCE_DECLARE_NON_COPYABLE (LMXClickableLink)
};
} // namespace juce
