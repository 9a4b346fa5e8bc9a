/*
 * Forwards the text clipboard interface to JUCE's system clipboard through one shared, stateless
 * object.
 */
#include "gui/toolkit/LMXClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
namespace
{
    class SystemTextClipboard final : public LMXClipboard
    {
    public:
        juce::String getText() override { return juce::SystemClipboard::getTextFromClipboard(); }
        void setText (const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard (text); }
    };
} // namespace

std::shared_ptr<LMXClipboard> LMXClipboard::system()
{
    // The static holds a reference of its own, so the object stays when callers drop theirs.
    static const auto instance = std::make_shared<SystemTextClipboard>();
    return instance;
}
} // namespace juce
