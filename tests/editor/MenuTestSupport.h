#pragma once

// Reading JUCE popup menus as a person sees them: entry texts, ids, ticks, separators, headers
// and submenus, and finding the windows of menus that are on screen.

#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LMXAudioProcessorEditor.h"
#include "gui/toolkit/LMXClipboard.h"
#include "gui/toolkit/LMXPopupMenu.h"

#include "support/GuiTestSupport.h"
#include "support/ManualClock.h"

namespace menu_test
{
/** One entry of a menu. Points into the menu: keep the menu alive while it is used. */
struct Entry
{
    juce::String text;
    int id = 0;
    bool enabled = true;
    bool ticked = false;
    bool separator = false;
    bool header = false;
    const juce::PopupMenu* subMenu = nullptr;
    const juce::PopupMenu::Item* item = nullptr;
};

inline std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        Entry e;
        e.text = item.text;
        e.id = item.itemID;
        e.enabled = item.isEnabled;
        e.ticked = item.isTicked;
        e.separator = item.isSeparator;
        e.header = dynamic_cast<juce::LMXPopupMenu::Header*> (item.customComponent.get()) != nullptr;
        e.subMenu = item.subMenu.get();
        e.item = &item;
        entries.push_back (e);
    }
    return entries;
}

/** Texts in order: "---" for a separator, "[title]" for a header. */
inline std::vector<juce::String> textsOf (const juce::PopupMenu& menu)
{
    std::vector<juce::String> texts;
    for (const auto& e : entriesOf (menu))
        texts.push_back (e.separator ? juce::String ("---") : e.header ? "[" + e.text + "]" : e.text);
    return texts;
}

/** The entry with that text, or an empty one. */
inline Entry entryNamed (const juce::PopupMenu& menu, const juce::String& text)
{
    for (const auto& e : entriesOf (menu))
        if (e.text == text)
            return e;
    return {};
}

/** The entry with that id, or an empty one. */
inline Entry entryWithId (const juce::PopupMenu& menu, int id)
{
    for (const auto& e : entriesOf (menu))
        if (e.id == id)
            return e;
    return {};
}

/** For an editor on the desktop: waits (with a deadline) until its OpenGL context has drawn a
    frame, then keeps the GL driver it loaded in memory until the program ends, so that the
    leak checker can still name the driver's own allocations at exit. */
inline void keepGLDriverOfEditor (juce::LMXAudioProcessorEditor& editor, qvr_test::ManualClock& clock)
{
    const bool drawn = qvr_test::waitUntil (
        [&] {
            clock.advanceMs (juce::LMXAudioProcessorEditor::kFrameIntervalMs);
            editor.timerCallback();
            return editor.getRenderedFrameCount() > 0 || editor.getGLState() == 1;
        },
        20.0);
    if (drawn)
        qvr_test::keepGLDriverLoaded();
}

inline bool aMenuIsOpen() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }

/** A clipboard of the test's own. */
class FakeClipboard final : public juce::LMXClipboard
{
public:
    juce::String getText() override { return text; }
    void setText (const juce::String& t) override
    {
        text = t;
        ++writes;
    }

    juce::String text;
    int writes = 0;
};
} // namespace menu_test
