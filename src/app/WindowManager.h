#pragma once

#include "platform/DisplayList.h"
#include "common/JuceHeaders.h"

#include <array>

class SetlistPanel;
class SetlistEditorWindow;

// What the expanded setlist window borrows from the main screen.
struct SetlistEditorHost
{
    SetlistPanel* panel = nullptr;           // lends its list and drop hint; its Expand button shows the state
    juce::Component* mainScreen = nullptr;   // the window opens on the display that holds it
    std::function<bool()> isShowMode;
    std::function<void()> layoutChanged;     // lay the main screen out again and repaint it
    // The main-screen buttons the window's first nine buttons press, in the window's order.
    std::array<juce::Button*, 9> buttons {};
};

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
    // The multitrack builder: one dialog at a time (asked again, the open one is raised); it
    // deletes itself when it ends. False when one was open already.
    bool openMultitrackBuilder (std::unique_ptr<juce::Component> content, const juce::String& title);
    juce::DialogWindow* getMultitrackBuilder() const noexcept { return multitrackBuilder.getComponent(); }

    // The Song Timeline editor: a modal dialog, one at a time (asked again, the open one is
    // raised); it deletes itself when it ends. False when one was open already.
    bool openSongTimeline (std::unique_ptr<juce::Component> content, const juce::String& title);
    juce::DialogWindow* getSongTimeline() const noexcept { return songTimeline.getComponent(); }
    // Shut-down: the editor goes before the owners it edits.
    void closeSongTimeline();

    // The mixer setup window: a modal dialog, one at a time (asked again, the open one is raised
    // and makeContent is not called); it deletes its content when it ends. makeContent may give
    // nothing (it refused). False when no dialog was opened.
    bool openMixerWindow (const std::function<std::unique_ptr<juce::Component>()>& makeContent);
    juce::DialogWindow* getMixerWindow() const noexcept { return mixerWindow.getComponent(); }
    // Shut-down: the window goes before the owners it edits.
    void closeMixerWindow();

    // The setlist's FX summary as a modal dialog, deleted when dismissed; false when there is
    // no content (the setlist was empty) or one is open already (brought to the front).
    bool openFxSummary (std::unique_ptr<juce::Component> content);
    juce::DialogWindow* getFxSummary() const noexcept { return fxSummary.getComponent(); }
    static constexpr const char* mixerWindowTitle = "Smart Mixer - Dudev Ivu V7";

    // The Smart FX batch window: a dialog, one at a time (asked again, the open one is raised).
    bool openBatchWindow (const std::function<std::unique_ptr<juce::Component>()>& makeContent);
    juce::DialogWindow* getBatchWindow() const noexcept { return batchWindow.getComponent(); }
    // Shut-down: its batch designs through the owners the root closes.
    void closeBatchWindow();
    static constexpr const char* batchWindowTitle = "Smart FX - Batch Process Setlist";

    // Multitrack routing windows: any number; each one's close button deletes it from the
    // message loop.
    void openMultitrackRoutingWindow (std::unique_ptr<juce::DocumentWindow> window);
    void closeMultitrackRoutingWindowLater (juce::DocumentWindow* window);
    int getNumMultitrackRoutingWindows() const noexcept { return routingWindows.size(); }
    juce::DocumentWindow* getMultitrackRoutingWindow (int index) const noexcept { return routingWindows[index]; }
    // Shut-down: the builder (its audition leaves the device) and the routing windows go.
    void closeMultitrackWindows();

    // The Smart Mixer menu, shown asynchronously at the target (the Smart Mixer button): item 1
    // opens the mixer setup window for the selected song, item 2 the Smart FX batch window,
    // through the hooks the root sets; an item whose hook is not set (its window is not built
    // yet) is shown disabled. A dismissed menu does nothing.
    enum SmartMixerMenuItem { openMixerWindowItem = 1, batchWindowItem = 2 };
    std::function<void()> openExternalMixerWindow, openSmartVocalSetlistWindow;
    juce::PopupMenu buildSmartMixerMenu() const;
    void showSmartMixerMenu (juce::Component* target);
    void smartMixerMenuChosen (int result);

    //==================================================================================
    // File choosers: each kind keeps its chooser alive while it is open; a new one of the
    // same kind replaces it.
    enum class Chooser { setlist, media, duplicateSetlist, portableShow };
    void launchFileChooser (Chooser kind, std::unique_ptr<juce::FileChooser> chooser, int flags,
                            std::function<void (const juce::FileChooser&)> onChosen);

    //==================================================================================
    // The expanded setlist: the main screen's list in a window of its own, Edit Mode only.
    void setSetlistEditorHost (SetlistEditorHost newHost) { setlistHost = std::move (newHost); }
    void setDisplayList (std::unique_ptr<DisplayList> list) { displays = std::move (list); }
    void setSetlistExpanded (bool expanded);
    bool isSetlistExpanded() const noexcept { return setlistExpanded; }
    // From inside the window (its close and Collapse buttons): the window goes from the message loop.
    void collapseSetlistLater();
    // Shut-down: the list goes back to the main screen and the window is deleted, nothing more.
    void closeSetlistEditor();
    SetlistEditorWindow* getSetlistEditorWindow() const noexcept { return setlistEditorWindow.get(); }

    //==================================================================================
    // "Clear Playlist?": onConfirmed runs when the user answers Clear; the box goes from
    // the message loop after either answer.
    void askToClearSetlist (juce::Component* associatedComponent, std::function<void()> onConfirmed);
    juce::AlertWindow* getClearSetlistQuestion() const noexcept { return clearPlaylistConfirmation.get(); }

private:
    std::unique_ptr<juce::DocumentWindow> settingsWindow, songLibraryWindow, legalDocumentWindow;
    std::unique_ptr<juce::DocumentWindow> intermissionWindow;
    std::unique_ptr<SetlistEditorWindow> setlistEditorWindow;
    SetlistEditorHost setlistHost;
    std::unique_ptr<DisplayList> displays = std::make_unique<DesktopDisplayList>();
    bool setlistExpanded = false;
    void dockSetlist();
    void closeLater (std::unique_ptr<juce::DocumentWindow> WindowManager::* window);
    void pressMainScreenButton (int index);
    juce::Component::SafePointer<juce::DialogWindow> savedSetlistsManager;
    std::unique_ptr<juce::AlertWindow> clearPlaylistConfirmation;
    std::unique_ptr<juce::FileChooser> setlistChooser, mediaChooser, duplicateChooser, portableShowChooser;
    juce::Component::SafePointer<juce::DialogWindow> helpWindow;
    juce::Component::SafePointer<juce::DialogWindow> multitrackBuilder;
    juce::Component::SafePointer<juce::DialogWindow> songTimeline;
    juce::Component::SafePointer<juce::DialogWindow> mixerWindow;
    juce::Component::SafePointer<juce::DialogWindow> batchWindow;

    // The single-instance dialogs: asked again, the open one is raised.
    static bool raiseIfOpen (const juce::Component::SafePointer<juce::DialogWindow>& slot);
    static bool launchDialog (juce::Component::SafePointer<juce::DialogWindow>& slot, std::unique_ptr<juce::Component> content,
                              const juce::String& title, juce::Colour background);
    static void closeDialog (juce::Component::SafePointer<juce::DialogWindow>& slot);
    juce::Component::SafePointer<juce::DialogWindow> fxSummary;
    juce::OwnedArray<juce::DocumentWindow> routingWindows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WindowManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowManager)
};
