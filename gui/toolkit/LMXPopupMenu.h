#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/toolkit/LMXAsyncFunction.h"
#include "gui/toolkit/LMXClock.h"

namespace juce
{

/** Custom items of the editor's JUCE popup menus, drawn with Skia by the look-and-feel's item
    drawing so that they share its layout and colours. JUCE owns them through the menu items and
    runs them on the message thread.
*/
namespace LMXPopupMenu
{
    /** A bold section title that cannot be clicked: a click neither triggers the item nor
        closes the menu. The title is the component's name. */
    class Header : public PopupMenu::CustomComponent
    {
    public:
        explicit Header (const String& title);
        ~Header() override = default;

        /** Draws the title as a header item; nothing without an `LMXLookAndFeel` or an item. */
        void paint (Graphics&) override;

        /** The title's size in the header font plus 34 x 7; left unchanged without an
            `LMXLookAndFeel`. */
        void getIdealSize (int& idealWidth, int& idealHeight) override;
    };

    /** Adds `title` as a header (item id -1, so no result ever reaches a menu callback). */
    void addHeader (PopupMenu& menu, const String& title);

    /** An item hosting an arbitrary component (the diagnostics report). It repaints once a
        second while it exists, and a click on it closes every open menu after `dismissDelayMs`
        (0: never). The pending close belongs to the item: it is cancelled when the item goes,
        so it can never close a menu opened after this one. */
    class CustomComponent : public PopupMenu::CustomComponent,
                            private LMXTimer
    {
    public:
        /** Takes ownership of `content` and sizes the item to its current size.
            `clock` drives the repaints and the delayed close (tests step it). */
        CustomComponent (std::unique_ptr<Component> content, int dismissDelayMs,
                         LMXClock& clock = LMXClock::system());
        ~CustomComponent() override;

        void getIdealSize (int& idealWidth, int& idealHeight) override;

        /** While highlighted: the highlight colour inset by 1 unit behind the content. */
        void paint (Graphics&) override;

        /** Arms the delayed close of all menus when a delay is set. The content sees the click
            first and passes it on. */
        void mouseDown (const MouseEvent&) override;

        Component* getContent() const noexcept { return content.get(); }
        bool isDismissPending() const noexcept { return dismissCall.isTimerRunning(); }

    private:
        void timerCallback() override;

        std::unique_ptr<Component> content;
        int idealWidth = 0;
        int idealHeight = 0;
        int dismissDelayMs = 0;
        LMXHelpers::AsyncFunction dismissCall;
    };
}

} // namespace juce
