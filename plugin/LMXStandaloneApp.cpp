// The Standalone application: JUCE's own (the same window, the same settings file in the same
// place, the plug-in's state and the audio set-up saved there as JUCE saves them), except that
// the settings file is looked at before JUCE's settings class reads it. JUCE's reader hangs or
// balloons on some damaged files and replaces any file it cannot read on quit, so a damaged file
// is moved aside as "<file>.damaged" first; when even that is impossible, the application runs on
// settings kept in memory and leaves the file as it is. Either is named in the editor's
// diagnostics report.

#include <juce_core/system/juce_TargetPlatform.h>
#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>

#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <optional>

#include "editor/LMXStoredWindowPlace.h"
#include "plugin/LMXStandaloneSettingsFile.h"
#include "util/QVRSettingsFileNotice.h"

namespace juce
{
class LMXStandaloneApp : public JUCEApplication
{
public:
    LMXStandaloneApp()
    {
        settingsOptions.applicationName = getApplicationName();
        settingsOptions.filenameSuffix = ".settings";
        settingsOptions.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        settingsOptions.folderName = "~/.config";
       #endif
        appProperties.setStorageParameters (settingsOptions);
    }

    const String getApplicationName() override { return CharPointer_UTF8 (JucePlugin_Name); }
    const String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const String&) override {}

    //==============================================================================
    void initialise (const String&) override
    {
        const auto settingsFile = settingsOptions.getDefaultFile();
        const std::filesystem::path settingsPath (settingsFile.getFullPathName().toStdString());
        const auto outcome = LMXStandaloneSettingsFile::prepare (settingsPath);

        // The user hears of a file moved aside (or left in place) in the diagnostics report.
        QVRSettingsFileNotice::noteThisStart (LMXStandaloneSettingsFile::describe (settingsPath, outcome));

        // A damaged file that could not be moved is neither read nor replaced: the settings of
        // this run live in memory only.
        const bool useFile = outcome.kind != LMXStandaloneSettingsFile::Outcome::Kind::unusable;
        PropertySet* settings = useFile ? static_cast<PropertySet*> (appProperties.getUserSettings()) : new PropertySet();

        // Where JUCE's window was stored (its keys, and its value for none), before JUCE moves
        // it to fit the screen at the stored zoom; the editor puts it back there once it has
        // fitted the zoom.
        constexpr int none = -100;
        const auto storedX = settings->getIntValue ("windowX", none);
        const auto storedY = settings->getIntValue ("windowY", none);

        mainWindow = std::make_unique<StandaloneFilterWindow> (
            getApplicationName(), LookAndFeel::getDefaultLookAndFeel().findColour (ResizableWindow::backgroundColourId),
            settings, ! useFile, String(), nullptr, Array<StandalonePluginHolder::PluginInOuts>());

        if (storedX != none && storedY != none)
        {
            mainWindow->getProperties().set (LMXStoredWindowPlace::xProperty, storedX);
            mainWindow->getProperties().set (LMXStoredWindowPlace::yProperty, storedY);
        }
        settingsInFile = useFile ? settings : nullptr;

       #if JUCE_STANDALONE_FILTER_WINDOW_USE_KIOSK_MODE
        Desktop::getInstance().setKioskModeComponent (mainWindow.get(), false);
       #endif

        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        // JUCE stores where the window is as it closes it. A window the editor moved to keep it
        // on the work area (away from its stored place to fit a smaller screen, or to show the
        // advanced pane), and that the user has not moved since, keeps the user's place for the
        // next start, as the stored zoom stays the user's.
        const auto usersPlace = mainWindow != nullptr ? usersPlaceOf (*mainWindow) : std::nullopt;
        mainWindow = nullptr;
        if (usersPlace.has_value() && settingsInFile != nullptr)
        {
            settingsInFile->setValue ("windowX", usersPlace->x);
            settingsInFile->setValue ("windowY", usersPlace->y);
        }
        appProperties.saveIfNeeded();
    }

    //==============================================================================
    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            Timer::callAfterDelay (100, [] {
                if (auto* app = JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    /** The user's place the editor moved the window from, while the window is still where the
        editor put it; nothing once the user has moved it (JUCE stores where it is). */
    static std::optional<Point<int>> usersPlaceOf (const Component& window)
    {
        const auto& properties = window.getProperties();
        for (const auto* name : { LMXStoredWindowPlace::placedXProperty, LMXStoredWindowPlace::placedYProperty,
                                  LMXStoredWindowPlace::usersXProperty, LMXStoredWindowPlace::usersYProperty })
            if (! properties.contains (name))
                return std::nullopt;
        if (window.getX() != static_cast<int> (properties[LMXStoredWindowPlace::placedXProperty])
            || window.getY() != static_cast<int> (properties[LMXStoredWindowPlace::placedYProperty]))
            return std::nullopt;
        return Point<int> (static_cast<int> (properties[LMXStoredWindowPlace::usersXProperty]),
                           static_cast<int> (properties[LMXStoredWindowPlace::usersYProperty]));
    }

    PropertiesFile::Options settingsOptions;
    ApplicationProperties appProperties;
    /** The settings file's properties (none when this run's settings live in memory only). */
    PropertySet* settingsInFile = nullptr;
    std::unique_ptr<StandaloneFilterWindow> mainWindow;
};
} // namespace juce

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new juce::LMXStandaloneApp();
}
