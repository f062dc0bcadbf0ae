#pragma once

#include "common/JuceHeaders.h"

// The main screen's own windows and its clear-setlist question, each opened and closed
// here. Message thread. The windows' contents come from the root through the factories.
class WindowManager
{
public:
    WindowManager();
    ~WindowManager();

    //==================================================================================
    // Settings window: made on the first open, re-centred at its full size and raised on
    // every open; closing deletes it (from the message loop when asked from inside it).
    std::function<std::unique_ptr<juce::DocumentWindow>()> makeSettingsWindow;
    static constexpr int settingsWidth = 900, settingsHeight = 650;
    void openSettingsWindow();
    void closeSettingsWindow() { settingsWindow.reset(); }
    void closeSettingsWindowLater();
    juce::DocumentWindow* getSettingsWindow() const noexcept { return settingsWindow.get(); }

    //==================================================================================
    // Intermission window: the stage screen never shows it.
    void openIntermissionWindow();
    void setIntermissionWindow (std::unique_ptr<juce::DocumentWindow> window) { intermissionWindow = std::move (window); }
    juce::DocumentWindow* getIntermissionWindow() const noexcept { return intermissionWindow.get(); }
    void hideIntermissionWindow();
    void closeIntermissionWindow() { intermissionWindow.reset(); }

    // Song library window: one at a time, raised when asked again; its close is posted, so
    // it is never deleted inside its own callback.
    std::function<std::unique_ptr<juce::DocumentWindow>()> makeSongLibraryWindow;
    void openSongLibraryWindow();
    void closeSongLibraryWindowLater();
    juce::DocumentWindow* getSongLibraryWindow() const noexcept { return songLibraryWindow.get(); }

    // The Saved Setlists manager: a modal dialog that deletes itself when it ends.
    void openSavedSetlistsManager (const std::function<juce::DialogWindow*()>& launch);
    juce::DialogWindow* getSavedSetlistsManager() const noexcept { return savedSetlistsManager.getComponent(); }

    // The help guide: a modal window, so at most one exists; it deletes itself when dismissed.
    void openHelpWindow();
    juce::DialogWindow* getHelpWindow() const noexcept { return helpWindow.getComponent(); }

    // One legal document at a time: a new one replaces the window; closing only hides it.
    void showLegalDocument (const juce::String& title, const juce::String& text);
    juce::DocumentWindow* getLegalDocumentWindow() const noexcept { return legalDocumentWindow.get(); }
    void closeLegalDocumentWindow() { legalDocumentWindow.reset(); }
    // The multitrack builder and routing windows and the smart mixer menu; built with them.
    void openMultitrackBuilder() {}
    void showMultitrackRoutingWindow() {}
    void showSmartMixerMenu() {}

    //==================================================================================
    // File choosers: each kind keeps its chooser alive while it is open; a new one of the
    // same kind replaces it.
    enum class Chooser { setlist, media, duplicateSetlist, portableShow };
    void launchFileChooser (Chooser kind, std::unique_ptr<juce::FileChooser> chooser, int flags,
                            std::function<void (const juce::FileChooser&)> onChosen);
    void setSetlistExpanded (bool expanded);
    bool isSetlistExpanded() const noexcept { return false; }   // the expanded setlist window is not built yet

    //==================================================================================
    // "Clear Playlist?": onConfirmed runs when the user answers Clear; the box goes from
    // the message loop after either answer.
    void askToClearSetlist (juce::Component* associatedComponent, std::function<void()> onConfirmed);
    juce::AlertWindow* getClearSetlistQuestion() const noexcept { return clearPlaylistConfirmation.get(); }

private:
    std::unique_ptr<juce::DocumentWindow> settingsWindow, songLibraryWindow, legalDocumentWindow;
    std::unique_ptr<juce::DocumentWindow> setlistEditorWindow, intermissionWindow;
    juce::Component::SafePointer<juce::DialogWindow> savedSetlistsManager;
    std::unique_ptr<juce::AlertWindow> clearPlaylistConfirmation;
    std::unique_ptr<juce::FileChooser> setlistChooser, mediaChooser, duplicateChooser, portableShowChooser;
    juce::Component::SafePointer<juce::DialogWindow> helpWindow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WindowManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowManager)
};
