#pragma once

#include <vector>

class LV2Plugin;

/** What one instance of the plug-in shares with its views (its LV2 UIs): whether the instance
    still exists, and which view holds its editor.

    The processor has one editor at most: the editor drains the processor's render ring on its
    render thread, owns the meter consumers the engine's queues feed, and is the processor's
    active editor. A host may open a second view of an instance while the first is open, and a
    host that reopens its view may make the new one before it cleans up the old one. The newest
    view takes the editor: the view holding it gives it up first, as it would at its cleanup, and
    keeps a window that says the editor is open in another one and stays safe for every call of
    the host's until its own cleanup. When the view holding the editor is cleaned up, the newest
    of the views still open takes it back.

    A host may also free the instance before its views. The instance says so here first: the
    view holding the editor gives it up while the processor still exists, and from then on no
    view reaches the instance.

    Threads: the message thread (every function inside an LV2MessageThread::Scope).
*/
class LV2InstanceViews
{
public:
    /** A view of the instance that may hold its editor. */
    class View
    {
    public:
        virtual ~View() = default;

        /** The view gives its editor up: another view of the instance takes it (`instanceGoing`
            false: on the host's UI thread, whose UI functions the view may call), or the instance
            is being freed (true: on whichever thread the host frees it; the processor still
            exists, and the view calls none of the host's functions). */
        virtual void giveUpEditor (bool instanceGoing) = 0;

        /** The view that held the editor is being cleaned up, the processor has no editor, and
            this one, the newest still open, is to make it again; false when it cannot. On the
            host's UI thread. */
        virtual bool takeEditorBack() = 0;
    };

    explicit LV2InstanceViews (LV2Plugin& instance) noexcept : instance (&instance) {}

    /** The instance; null once it is being freed. */
    LV2Plugin* getInstance() const noexcept { return instance; }

    /** `view` is to hold the editor: the view that holds it gives it up first. */
    void takeEditor (View& view);

    /** `view` failed to make the editor: it holds none. */
    void editorGivenUp (View& view) noexcept;

    /** `view` is being cleaned up, its editor given up: it is forgotten, and where it held the
        editor, the newest view still open takes it back (or, failing, the one before it). */
    void viewClosing (View& view);

    /** The instance is being freed, its processor still there: the view holding the editor gives
        it up, and no view reaches the instance after this. */
    void instanceGoing();

    LV2InstanceViews (const LV2InstanceViews&) = delete;
    LV2InstanceViews& operator= (const LV2InstanceViews&) = delete;

private:
    LV2Plugin* instance;
    View* holder = nullptr;
    /** The views open on the instance that asked for the editor, oldest first. */
    std::vector<View*> open;
};
