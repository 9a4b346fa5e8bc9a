#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace juce
{
/** The plain-text clipboard that the text fields cut, copy and paste through.

    Fields take it as a shared object so that tests (and anything else that must not touch the
    desktop's clipboard) can hand them a stand-in; `system` is the one the editor uses.
    Message thread only.
*/
class LMXClipboard
{
public:
    virtual ~LMXClipboard() = default;

    /** The clipboard's text; empty when it holds none. */
    virtual juce::String getText() = 0;

    /** Replaces the clipboard's content by the text. */
    virtual void setText (const juce::String& text) = 0;

    /** The desktop's clipboard (JUCE's `SystemClipboard`); one shared object. */
    static std::shared_ptr<LMXClipboard> system();
};
} // namespace juce
