/*
 * Draws the preset browser and turns clicks, keys and menu choices into signals for the host,
 * while the controller holds the library. A library reload schedules a rebuild, which replaces the
 * list, connects its headers' menu requests and scrolls to the current preset. Menus answer
 * asynchronously, so their results pass through a static handler that checks again that the view
 * and the preset still exist. Menus and dialogs carry a preset's uuid instead of its index,
 * because an index can mean another preset after a reload.
 */
#include "gui/presets/LMXPresetView.h"

#include <algorithm>
#include <exception>

#include "gui/presets/LMXGenericForm.h"
#include "gui/toolkit/LMXCallbackGuard.h"
#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXPopupMenu.h"
#include "gui/toolkit/LMXTextHelpers.h"
#include "gui/toolkit/LMXTextLayout.h"
#include "gui/toolkit/LMXTextStyle.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkMaskFilter.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/effects/SkBlurMask.h"

namespace juce
{
namespace
{
    // Opaque ARGB outline colour, shared by the title and the glyph buttons so that they match.
    constexpr uint32_t kOutline = 0xFF111111u;

    // The default `MenuShower`. It returns at once, and the result reaches the callback from a
    // later turn of the message loop.
    void showMenuAsynchronously (const PopupMenu& menu, const PopupMenu::Options& options, std::function<void (int)> callback)
    {
        // The open menu keeps its own copy of the items.
        PopupMenu copy (menu);
        copy.showMenuAsync (options, std::move (callback));
    }
}

//==============================================================================
LMXPresetToolbar::Painter::Painter (LMXSkiaComponent::Scaffold* s) : PainterBase (0, s) {}

LMXPresetToolbar::Painter::~Painter() = default;

void LMXPresetToolbar::Painter::paint (SkCanvas* canvas)
{
    // The node is 48 units tall, but the bar is drawn only 24 tall; the lower half is left for the
    // shadow.
    const auto width = static_cast<float> (scaffold->node.bounds.getWidth());
    const auto bar = SkRect::MakeWH (width, static_cast<float> (kBarHeight));

    // The shadow goes first, so the bar covers its middle and only the blurred rim shows. Its
    // rectangle is 2 units smaller on each side (from y 2 to 22), which keeps the rim soft, and
    // its alpha 0xBF is about 75%.
    SkPaint shadow;
    shadow.setColor (0xBF000000u);
    shadow.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma (5.0f)));
    canvas->drawRect (bar.makeInset (2.0f, 2.0f), shadow);

    SkPaint fill;
    // Forces the alpha to 255, so a translucent toolbar colour cannot let the shadow show through
    // the bar.
    fill.setColor (scaffold->findColour (toolbarColourId) | 0xFF000000u);
    canvas->drawRect (bar, fill);

    const LMXTextStyle titleStyle (LMXFontIds::textBold, scaffold->findColour (mainTextColourId), 1, kOutline, 0, 15.0f);
    drawTextInRect (canvas, "Presets", titleStyle, 1, bar);
}

LMXPresetToolbar::LMXPresetToolbar() : painter (std::make_shared<Painter> (scaffold.get()))
{
    // The component reaches 24 units below the drawn bar, over the first rows of the list. Without
    // this it would swallow the clicks meant for them.
    setInterceptsMouseClicks (false, false);
    setPainter (painter);
}

LMXPresetToolbar::~LMXPresetToolbar() = default;

//==============================================================================
LMXPresetView::Painter::Painter (LMXSkiaComponent::Scaffold* s) : PainterBase (0, s) {}

LMXPresetView::Painter::~Painter() = default;

void LMXPresetView::Painter::paint (SkCanvas* canvas)
{
    const auto& bounds = scaffold->node.bounds;
    SkPaint fill;
    // Keeps the red, green and blue of the panel colour and replaces its alpha with 0xF2, about
    // 95%: 0xFF202020 becomes 0xF2202020.
    fill.setColor ((scaffold->findColour (panelColourId) & 0x00FFFFFFu) | 0xF2000000u);
    fill.setBlendMode (SkBlendMode::kSrcOver);
    canvas->drawRect (SkRect::MakeWH (static_cast<float> (bounds.getWidth()), static_cast<float> (bounds.getHeight())), fill);
}

//==============================================================================
LMXPresetView::LMXPresetView (std::shared_ptr<LMXPresetController> presetController)
    : toolbar (std::make_shared<LMXPresetToolbar>()),
      controller (std::move (presetController)),
      menuShower (showMenuAsynchronously),
      painter (std::make_shared<Painter> (scaffold.get()))
{
    // The assertion does nothing in release builds and the controller is used without a check from
    // here on, so callers must pass one that is not null.
    jassert (controller != nullptr);

    // The list scrolls vertically only; the viewport passes clicks to it and keeps the focus
    // inside the panel.
    viewport.setInterceptsMouseClicks (false, true);
    viewport.setWantsKeyboardFocus (true);
    viewport.setScrollBarsShown (true, false);

    glyphButtons[0] = { 0, nullptr, "\xEE\x88\xBB", 15.0f }; // U+E23B, new preset
    glyphButtons[1] = { 0, nullptr, "\xEE\x84\x84", 17.0f }; // U+E104, preset menu
    glyphButtons[2] = { 1, nullptr, "\xEE\xA4\x86", 15.0f }; // U+E906, close
    setPainter (painter);

    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (false);

    // The bound `true` makes each reload only schedule a rebuild. The old list therefore isn't
    // replaced while the controller is still emitting.
    controller->libraryLoaded.connect (this, &LMXPresetView::rebuildList, true);

    // The viewport lies under the title bar and its buttons, outside the per-frame child list.
    addAndMakeVisible (viewport);

    // Has to come before the connections below: the slots were filled with null buttons, and this
    // call creates them.
    updateGlyphButtons();
    glyphButtons[0].button->clicked.connect (this, &LMXPresetView::requestNewPreset);
    glyphButtons[1].button->clicked.connect (this, &LMXPresetView::showMenuForCurrentPreset);
    glyphButtons[2].button->clicked.connect (this, &LMXPresetView::requestClose);

    addChild (toolbar);
    for (const auto& slot : glyphButtons)
        addChild (slot.button);

    // Builds at once, so there is a list from the start. The view has no width yet, so the layout
    // waits for `resized`.
    rebuildList (false);
}

LMXPresetView::~LMXPresetView()
{
    // An `AsyncUpdater` must not be destroyed with an update pending, and a reload just before
    // closing may have left one.
    cancelPendingUpdate();
    if (auto connection = scrollConnection.lock())
        connection->disconnect();
}

//==============================================================================
void LMXPresetView::updateGlyphButtons()
{
    const auto textColour = scaffold->findColour (mainTextColourId);

    for (size_t slot = 0; slot < glyphButtons.size(); ++slot)
    {
        auto& entry = glyphButtons[slot];
        // Buttons are created once and only restyled later. Replacing them would lose the click
        // connections made in the constructor and the children already added.
        if (entry.button == nullptr)
            entry.button = std::make_shared<LMXTextButton> (static_cast<int> (slot), 1u);

        entry.button->setText (entry.glyph, LMXTextStyle (LMXFontIds::symbols, textColour, 1, kOutline, 0, entry.textSize), false);
        entry.button->cyclesOnClick = false;
        {
            // The inner scope ends the staged edit of the painter's data before the button is
            // marked dirty.
            auto staged = entry.button->painter->data.scopedPublish();
            staged->shape = LMXTextButton::roundedRectangle;
        }
        entry.button->scaffold->markDirty();
    }
}

void LMXPresetView::resetGlyphButtons()
{
    for (const auto& entry : glyphButtons)
    {
        if (entry.button == nullptr)
            continue;

        // Stops each animation and sets its progress to 1, so that no half-finished hover fade
        // remains. The fields are atomic and are written here while the painter may be reading
        // them.
        for (auto& animation : entry.button->painter->animations)
        {
            animation.running.store (false);
            animation.progress.store (1.0f);
        }
        entry.button->resetInteractionState();
        entry.button->scaffold->markDirty();
    }
}

void LMXPresetView::setMenuShower (MenuShower shower)
{
    // An empty function restores the default, so `menuShower` can be called without a check;
    // calling an empty `std::function` would throw.
    menuShower = shower != nullptr ? std::move (shower) : MenuShower (showMenuAsynchronously);
}

//==============================================================================
void LMXPresetView::rebuildList (bool deferred)
{
    // Triggers that arrive before the message loop gets to `handleAsyncUpdate` merge into one, so
    // three reloads in a row give one rebuild.
    if (deferred)
    {
        triggerAsyncUpdate();
        return;
    }

    list = std::make_shared<LMXPresetComponent> (controller);
    list->setWantsKeyboardFocus (true);

    // The headers belong to the new list, so their menu requests have to be connected again after
    // every rebuild.
    for (const auto& header : list->getHeaders())
        header->contextMenuRequested.connect (this, &LMXPresetView::showMenuForRow);

    // After the new list's own connection, so that the list has laid itself out when the view
    // scrolls; the previous list's connection goes.
    if (auto previous = scrollConnection.lock())
        previous->disconnect();
    controller->currentIndexChanged.connect (this, &LMXPresetView::scrollToPreset);
    // The connection just made is the last one in the signal's list. Keep this directly after
    // `connect`: another connection in between would be stored, and later disconnected, instead of
    // this one.
    scrollConnection = controller->currentIndexChanged.getConnections().back();

    viewport.setViewedComponent (list);

    // Rows need a layout before their positions mean anything to `scrollToPreset`. In the
    // constructor the width is 0 and both steps are skipped.
    if (getWidth() > 0)
    {
        list->layoutSections (getWidth());
        if (const auto current = controller->getCurrentPreset(); current.isValid())
            scrollToPreset (current.value);
    }

    // The list that held the focus has been replaced, so the new one takes it and the keys keep
    // working. A list that is not on screen leaves the focus where it is.
    if (list->isShowing())
        list->grabKeyboardFocus();

    scaffold->markDirty();
}

void LMXPresetView::rebuildNow()
{
    rebuildList (false);
}

void LMXPresetView::handleAsyncUpdate()
{
    rebuildList (false);
}

void LMXPresetView::scrollToPreset (unsigned presetIndex)
{
    // These stay 0 when no row matches. The first test below then fails, and the second scrolls to
    // 0 if the view is anywhere else.
    int top = 0, bottom = 0;
    const auto& presets = controller->getPresets();

    if (list != nullptr && presetIndex < presets.size())
    {
        const auto section = presets[presetIndex].sectionIndex;
        const auto& headers = list->getHeaders();
        if (section >= 0 && static_cast<size_t> (section) < headers.size())
        {
            const auto& header = headers[static_cast<size_t> (section)];
            for (const auto& row : header->getRows())
            {
                if (row->getPresetIndex() == static_cast<int32_t> (presetIndex))
                {
                    // A row's y is relative to its header and the header's y to the list, so their
                    // sum is the position in the scrolled content.
                    top = header->getY() + row->getY();
                    bottom = top + row->getHeight();
                    break;
                }
            }
        }
    }

    // With position 100 and 200 visible units, a row from 290 to 312 ends below 300, so the view
    // moves to 112. A row starting at 80 moves it to 80, and a row wholly inside leaves it alone.
    // The bottom is tested first, so a row that is cut off there is aligned to the lower edge.
    const int position = viewport.getViewPositionY(), visible = viewport.getViewHeight();
    if (position + visible < bottom)
        viewport.setViewPosition (0, bottom - visible);
    else if (top < position)
        viewport.setViewPosition (0, top);
}

//==============================================================================
const LMXPresetRecord* LMXPresetView::currentRecord() const noexcept
{
    // The pointer refers to an element of the controller's preset container, so use it at once and
    // do not keep it across a reload. An index past the end counts as no current preset.
    const auto current = controller->getCurrentPreset();
    const auto& presets = controller->getPresets();
    return current.isValid() && current.value < presets.size() ? &presets[current.value] : nullptr;
}

void LMXPresetView::requestDialog (DialogKind kind, const juce::String& uuid)
{
    LMXModalViewer::ModalSettings settings;
    settings.dismissable = true;
    // Key 0 selects the dialog. A new preset has no uuid yet, so key 3 stays unset for
    // `saveDialog`.
    settings.keyedValues[0] = var (static_cast<int> (kind));
    if (kind != saveDialog)
        settings.set (3, uuid);
    dialogRequested.emit (settings);
}

void LMXPresetView::requestNewPreset()
{
    requestDialog (saveDialog, {});
}

void LMXPresetView::requestClose()
{
    closeRequested.emit();
}

void LMXPresetView::requestNotice (const juce::String& title, const juce::String& text)
{
    LMXModalViewer::ModalSettings settings;
    settings.dismissable = true;
    settings.keyedValues[0] = var (static_cast<int> (noticeDialog));
    settings.set (5, title.toStdString());
    settings.set (6, text.toStdString());
    dialogRequested.emit (settings);
}

void LMXPresetView::makeDefault (const juce::String& uuid)
{
    try
    {
        controller->setFavoriteByUuid (uuid);
    }
    catch (const std::exception& e)
    {
        // Nothing was written and the default stays as it was; the user is told why, as the
        // dialogs tell of their writes.
        requestNotice ("Make Default", String::fromUTF8 (e.what()));
    }
}

void LMXPresetView::tellOfUserFileProblem()
{
    // Loading skips what it cannot read without a word; the user hears of a damaged file here,
    // once for each problem, and not only when a save fails on it.
    const auto problem = controller->findUserFileProblem();
    if (! problem || *problem == userFileProblemShown)
        return;

    // Stored before the request goes out. Only the latest text is remembered: problems A, B, A
    // give three notices, while A, none, A give one.
    userFileProblemShown = *problem;
    requestNotice ("User Presets", *problem);
}

//==============================================================================
void LMXPresetView::showMenuForCurrentPreset()
{
    showPresetMenu ({});
}

void LMXPresetView::showMenuForRow (std::string uuid)
{
    showPresetMenu (QVRChecked<std::string> (std::move (uuid)));
}

void LMXPresetView::showPresetMenu (QVRChecked<std::string> uuid)
{
    const auto& presets = controller->getPresets();
    const bool fromRow = uuid.isValid();
    const LMXPresetRecord* record = nullptr;

    if (fromRow)
    {
        // Looked up again because the row's uuid may no longer be in the library; then no menu
        // opens and `menuOpenChanged` is not emitted.
        const auto index = controller->findPresetIndex (juce::String (uuid.value));
        if (! index.isValid())
            return;
        record = &presets[index.value];
    }
    else
    {
        // The current record, not the recorded uuid: a project can record a preset that this
        // machine does not have.
        record = currentRecord();
        if (record == nullptr)
            return;
        // From here on both ways in are alike: the callback gets a uuid whether the menu came from
        // a row or from the title bar.
        uuid.set (record->uuid.toStdString());
    }

    PopupMenu menu;
    LMXPopupMenu::addHeader (menu, LMXHelpers::quoted (record->name));
    // The item ids 1 to 4 are the cases in `handlePresetMenuResult`; change them together.
    menu.addItem (1, "Make Default", true, false);
    if (record->source == kUserPresetSource)
    {
        menu.addItem (2, "Edit", true, false);
        menu.addItem (3, "Update", true, false);
        menu.addItem (4, "Delete", true, false);
    }

    // Emitted after the early returns above, so the host is not told of a menu that never opens
    // and would never report a result.
    menuOpenChanged.emit (true);

    auto options = PopupMenu::Options();
    // For a row, the target area is an empty rectangle at the mouse. It has to be set after the
    // target component, which sets the area to its own bounds.
    if (fromRow)
        options = options.withTargetComponent (this)
                      .withTargetScreenArea (Rectangle<int>().withPosition (Desktop::getMousePosition()));
    else
        options = options.withTargetComponent (glyphButtons[1].button.get());
    options = options.withItemThatMustBeVisible (0).withMaximumNumColumns (1).withStandardItemHeight (22);

    // The view can be deleted while the menu is open. The safe pointer then reads null, and the
    // static handler does nothing; capturing `this` would leave a dangling pointer.
    Component::SafePointer<LMXPresetView> safeView (this);
    menuShower (menu, options, [safeView, chosen = uuid.value] (int result) {
        handlePresetMenuResult (result, safeView.getComponent(), chosen);
    });
}

void LMXPresetView::handlePresetMenuResult (int result, LMXPresetView* view, std::string uuid)
{
    if (view == nullptr)
        return;

    // Comes before the result is examined, so the host accepts clicks again even when the menu was
    // dismissed, and before any dialog is requested.
    view->menuOpenChanged.emit (false);
    // `PopupMenu` reports 0 when it is dismissed without a choice.
    if (result <= 0)
        return;

    // The library may have been reloaded while the menu was open; a preset that is gone now
    // is left alone.
    const juce::String chosen (uuid);
    if (view->controller->findPresetIndex (chosen).isValid())
    {
        switch (result)
        {
            case 1: view->makeDefault (chosen); break;
            case 2: view->requestDialog (editDialog, chosen); break;
            case 3: view->requestDialog (updateDialog, chosen); break;
            case 4: view->requestDialog (deleteDialog, chosen); break;
            default: break;
        }
    }

    view->resetGlyphButtons();
}

//==============================================================================
bool LMXPresetView::keyPressed (const KeyPress& key)
{
    if (key.getKeyCode() == KeyPress::escapeKey)
    {
        closeRequested.emit();
        return true;
    }

    // Characters are compared exactly ("N" is not "n"); modifiers are not looked at.
    const auto character = key.getTextCharacter();
    if (character == 'n')
    {
        requestNewPreset();
        return true;
    }

    const auto* record = currentRecord();
    if (character == 'f')
    {
        // The key counts as used even when there is no current preset, so it goes no further.
        if (record != nullptr)
            makeDefault (record->uuid);
        return true;
    }

    // The rest edits the current preset, which only a user preset allows.
    if (record == nullptr || record->source == kFactoryPresetSource)
        return false;

    // A copy, so the requests below do not depend on the record staying in place in the library.
    const auto uuid = record->uuid;
    if (character == 'e')
        requestDialog (editDialog, uuid);
    else if (character == 'u')
        requestDialog (updateDialog, uuid);
    else if (key.getKeyCode() == KeyPress::deleteKey || key.getKeyCode() == KeyPress::backspaceKey)
        requestDialog (deleteDialog, uuid);
    else
        return false;

    return true;
}

void LMXPresetView::setVisible (bool shouldBeVisible)
{
    if (shouldBeVisible)
    {
        // Done only when showing; hiding the view skips the reload and the check for a damaged
        // file.
        resetGlyphButtons();
        // Another instance may have changed the files since the panel was last open.
        controller->loadPresetLibrary();

        // Not while the modal layer is still switching to the browser.
        MessageManager::callAsync ([safeView = Component::SafePointer<LMXPresetView> (this)] {
            // By the time this runs the view may have been deleted or hidden again. In either case
            // no notice is requested.
            if (safeView != nullptr && safeView->isVisible())
                runGuarded ([&safeView] { safeView->tellOfUserFileProblem(); });
        });
    }

    LMXMetaComponentWithBackground::setVisible (shouldBeVisible);
}

void LMXPresetView::lookAndFeelChanged()
{
    // The list is rebuilt at once, not deferred, so it picks up the new colours together with the
    // buttons.
    markTreeDirty (*this);
    updateGlyphButtons();
    rebuildList (false);
}

void LMXPresetView::resized()
{
    const int width = getWidth(), height = getHeight();
    // Twice the bar height, 48, to leave room for the shadow. The viewport below starts at 24, so
    // the two overlap.
    toolbar->setBounds (0, 0, width, 2 * LMXPresetToolbar::kBarHeight);

    int fromLeft = 0, fromRight = 0;
    for (const auto& slot : glyphButtons)
    {
        // Each side counts its own buttons, and only the chosen branch advances its counter. At
        // width 300 the left buttons land at x 2 and 26, and the close button at 300 - 2 - 20 =
        // 278.
        const int x = slot.side == 1 ? width - 2 - kGlyphButtonSize - kGlyphButtonPitch * fromRight++
                                     : 2 + kGlyphButtonPitch * fromLeft++;
        slot.button->setBounds (x, 2, kGlyphButtonSize, kGlyphButtonSize);
    }

    // Clamped to 0, since a view shorter than the bar would otherwise give a negative height.
    viewport.setBounds (0, LMXPresetToolbar::kBarHeight, width, std::max (height - LMXPresetToolbar::kBarHeight, 0));

    if (list != nullptr)
    {
        // As wide as the view: the rows keep room on their right for the scroll bar.
        list->layoutSections (width);
        // A new width can move the rows, so the current preset is brought back into sight after
        // the layout.
        if (const auto current = controller->getCurrentPreset(); current.isValid())
            scrollToPreset (current.value);
    }
}

bool LMXPresetView::update (bool force)
{
    // Below, each `update` call stands to the left of `||`, so it runs even when `changed` is
    // already true. With the operands swapped, the first change would keep the remaining
    // components from updating.
    bool changed = false;
    if (isShowingOnDesktop (*this) || force)
        for (const auto& child : children)
            changed = child->update (false) || changed;

    // The list sits in the viewport and is not among `children`, so it needs its own call. It gets
    // `force` passed on, while the children get false.
    if (list != nullptr)
        changed = list->update (force) || changed;

    return changed;
}
} // namespace juce
