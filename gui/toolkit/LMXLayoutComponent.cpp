/*
 * Builds and draws the static background and group labels from the shared JSON document. The
 * setters stage a change through `data` and ask for a repaint; `paintSkia` then compares the
 * record it reads with `built`, rebuilds whichever lists are stale and replays both. The lists,
 * the flags and `built` change only while painting, apart from their initial values.
 * `baseColourOf` takes the same `backgroundOf` route without a component, so both ways of finding
 * the base colour agree for equal inputs.
 */
#include "gui/toolkit/LMXLayoutComponent.h"

#include "gui/toolkit/LMXLanguage.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "platform/skia/core/SkCanvas.h"

namespace juce
{
LMDrawingData::LMDrawingData() : json (LMXSharedInstance<LMDrawingJSON>::get()) {}

//==============================================================================
LMXLayoutComponent::LMXLayoutComponent (int32_t language, int32_t theme, int32_t advancedPane)
    : advanced (advancedPane != 0),
      drawingData (LMXSharedInstance<LMDrawingData>::get())
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);

    // Matching `built` to the first record does not suppress the first build: `labelsBuilt` and
    // `backgroundBuilt` are still false, and either one makes its list stale.
    built.language = language;
    built.theme = theme;
    auto staged = data.scopedPublish();
    *staged = built;
}

void LMXLayoutComponent::setLanguage (int32_t language)
{
    {
        // The inner block ends the staged handle's life before `repaint`, so the paint that
        // follows finds the new value.
        auto staged = data.scopedPublish();
        staged->language = language;
    }
    repaint();
}

void LMXLayoutComponent::setTheme (int32_t theme)
{
    {
        auto staged = data.scopedPublish();
        staged->theme = theme;
    }
    repaint();
}

void LMXLayoutComponent::setHiddenParameters (const std::set<uint32_t>& hiddenParameters)
{
    {
        auto staged = data.scopedPublish();
        // The address check skips the copy when the caller hands back the staged set itself.
        if (&staged->hiddenParameters != &hiddenParameters)
            staged->hiddenParameters = hiddenParameters;
    }
    repaint();
}

void LMXLayoutComponent::rebuildLabels (const Data& d, const nlohmann::json& document)
{
    const auto code = LMXLanguage::getLanguageCode (static_cast<LMXLanguage::Language> (d.language));
    const auto* node = findLanguageDrawings (findDrawingNode (document, { advanced ? "clump-labels-adv" : "clump-labels" }), code);
    const std::set<unsigned> hidden (d.hiddenParameters.begin(), d.hiddenParameters.end());
    // A missing node gives an empty list that still counts as built, so the lookup is not repeated
    // until the data changes.
    labelDrawables = node != nullptr ? LMDrawableList::fromJSON (*node, themeKeyFor (d.theme), hidden) : LMDrawableList();
    labelsBuilt = true;
    ++labelBuilds;
}

LMDrawableList LMXLayoutComponent::backgroundOf (const Data& d, bool advanced, const nlohmann::json& document)
{
    const auto* node = findDrawingNode (document, { advanced ? "bg-adv" : "bg" });
    const std::set<unsigned> hidden (d.hiddenParameters.begin(), d.hiddenParameters.end());
    return node != nullptr ? LMDrawableList::fromJSON (*node, themeKeyFor (d.theme), hidden) : LMDrawableList();
}

uint32_t LMXLayoutComponent::baseColourOf (int32_t theme, int32_t advanced, const std::set<uint32_t>& hiddenParameters) noexcept
{
    // The function is noexcept, so an exception leaving it would end the process; each failure
    // becomes 0 instead.
    try
    {
        Data d;
        d.theme = theme;
        d.hiddenParameters = hiddenParameters;
        const auto document = LMXSharedInstance<LMDrawingData>::get()->json->getDocument();
        const auto background = backgroundOf (d, advanced != 0, *document);
        return background.empty() ? 0u : background.drawables.front().fillColour;
    }
    catch (...)
    {
        return 0;
    }
}

void LMXLayoutComponent::rebuildBackground (const Data& d, const nlohmann::json& document)
{
    backgroundDrawables = backgroundOf (d, advanced, document);
    baseColour.store (backgroundDrawables.empty() ? 0u : backgroundDrawables.drawables.front().fillColour);
    backgroundBuilt = true;
    ++backgroundBuilds;
}

void LMXLayoutComponent::paintSkia (SkCanvas* canvas)
{
    // JUCE paints this on the render thread inside the editor's frame: nothing may escape.
    try
    {
        const Data& d = data.read();
        const bool sameTheme = d.theme == built.theme;
        const bool sameHidden = d.hiddenParameters == built.hiddenParameters;

        // Built flags rather than "the list is empty": a language without group labels (the
        // advanced pane has none) would otherwise be looked up again on every paint.
        const bool labelsStale = ! labelsBuilt || ! sameTheme || ! sameHidden || d.language != built.language;
        // Language is left out on purpose: going from 0 to 4 rebuilds the labels and keeps the
        // background.
        const bool backgroundStale = ! backgroundBuilt || ! sameTheme || ! sameHidden;

        if (labelsStale || backgroundStale)
        {
            // Labels of other languages come from the translations overlay, merged first.
            if (labelsStale && d.language != LMXLanguage::English)
                drawingData->json->ensureI18nOverlay();

            // Fetched after the overlay call, so that the labels are looked up in a document that
            // includes the translations.
            const auto document = drawingData->json->getDocument();
            if (labelsStale)
                rebuildLabels (d, *document);
            if (backgroundStale)
                rebuildBackground (d, *document);
            // Recorded only once the rebuilds have succeeded; a throw skips this line and the
            // handler clears both flags.
            built = d;
        }

        backgroundDrawables.draw (canvas);
        labelDrawables.draw (canvas);
    }
    catch (...)
    {
        // Built again on the next paint; the editor keeps running.
        labelsBuilt = backgroundBuilt = false;
    }
}
} // namespace juce
