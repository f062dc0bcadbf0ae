#pragma once

#include "common/JuceHeaders.h"
#include "intermission/IntermissionController.h"
#include "dsp/TapTempo.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// What the Intermission Music window needs from the rest of the program besides the controller.
struct IntermissionWindowHost
{
    // (id, label) of every lighting route, in list order.
    std::function<std::vector<std::pair<juce::String, juce::String>>()> lightingRoutes;
    // The controller's millisecond clock (autosave deadlines).
    std::function<juce::uint32()> now;
    // The high-resolution millisecond counter the taps are timed by.
    std::function<double()> tapClock;
};

// What a file chooser of the window asks for.
struct IntermissionFileRequest
{
    juce::String title, patterns;
    bool save = false, multiple = false;
};
// Shows a chooser and hands over what was chosen (nothing when cancelled).
using IntermissionFileChooser = std::function<void (const IntermissionFileRequest&, std::function<void (const juce::Array<juce::File>&)>)>;

// "BPM x ratio" with one decimal and the change in percent: "123.6 BPM (+3.0%)"; empty for no tempo.
juce::String formatIntermissionTempo (double bpm, double ratio);
// One row of the playlist list: "3. Warm Up   [124.0 BPM]   [-16.8 LUFS | +1.8 dB]   | CC 12".
juce::String intermissionRowText (int row, const IntermissionTrack& track);
// The two status lines of the selected track's audio tab.
juce::String intermissionBpmStatusText (const IntermissionTrack* track);
juce::String intermissionAnalysisText (const IntermissionTrack* track);

// The contents of the Intermission Music window: a view of IntermissionController. The show
// form has the now-playing texts and the transport; the editor form adds the playlist list, its
// toolbar and the settings tabs. Every control writes straight into the controller; nothing of
// its own outlives an edit, so hiding or destroying the window loses nothing. Message thread.
class IntermissionMusicContent final : public juce::Component,
                                       public juce::ListBoxModel,
                                       public juce::FileDragAndDropTarget,
                                       private juce::Timer
{
public:
    IntermissionMusicContent (IntermissionController& controller, IntermissionWindowHost host, bool showForm);
    ~IntermissionMusicContent() override;

    bool isShowForm() const noexcept { return showForm; }
    // The clock Tap BPM times its taps by (tests give their own).
    void setTapClock (std::function<double()> clock) { host.tapClock = std::move (clock); }
    // The choosers the window shows (tests give their own; empty: the system's).
    void setFileChooser (IntermissionFileChooser chooserToUse) { fileChooser = std::move (chooserToUse); }

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void refreshFromSettings();
    void refreshStatus();
    // Applies what was typed but whose change message has not arrived yet (the editors report
    // changes from the message loop): before the controls are loaded again and when the window
    // hides or goes.
    void flushPendingEdits();
    void refreshSelectedTrackPanel();
    void refreshBpmStatusText();
    void refreshTrackAnalysisText();
    void selectSettingsTab (int tab);
    int getSelectedTab() const noexcept { return selectedTab; }

    // The edits behind the buttons.
    bool ensureIntermissionStopped();
    void importMusic();
    void moveSelectedTrack (int delta);
    void removeSelectedTrack();
    void clearPlaylist();
    void clearAutomation();
    void tapBpm();
    // Record MIDI Lighting: starts a recording onto the route of the selected track's cue row, or stops one.
    void toggleLightingRecording();
    void timerCallback() override;

    //==================================================================================
    // Controls (tests and screenshots reach them).
    juce::Label title, playlistLabel, currentLabel, upNextLabel, elapsedLabel, lengthLabel;
    juce::TextButton selectPlaylistButton { "Select Playlist" }, previousButton { "Previous" }, startButton { "Start Intermission" },
        pauseButton { "Pause" }, nextButton { "Next" }, talkOverButton { "Talk Over" }, closeButton { "Close" };
    juce::Slider positionSlider;
    juce::ListBox playlistBox { "Intermission Playlist", nullptr };

    juce::TextButton importButton { "Import Music" }, saveButton { "Save Setlist" }, loadButton { "Load Playlist" },
        analyseAllButton { "Analyse All" }, clearButton { "Clear" }, deleteButton { "Delete from Saved" }, moveUpButton { "Move Up" },
        moveDownButton { "Move Down" }, playSelectedButton { "Play Selected" }, stopButton { "Stop" };
    juce::Viewport settingsViewport;
    juce::Component settingsArea;
    juce::TextButton tabButtons[4] { juce::TextButton ("Global Audio"), juce::TextButton ("Track Audio"),
                                     juce::TextButton ("Track Lighting"), juce::TextButton ("Global MIDI") };
    juce::Label tabHeader;

    // Tab 0
    juce::ToggleButton crossfadeToggle { "Smooth Crossfade" }, skipSilenceToggle { "Skip detected start/end silence" },
        shuffleToggle { "Shuffle" }, tempoMatchToggle { "Tempo Match" }, bridgeToggle { "Bridge BPM Gap" };
    juce::Label fadeLabel, volumeLabel, talkLevelLabel, targetLabel, strengthLabel, tempoSummary;
    juce::Slider fadeSlider, volumeSlider, talkLevelSlider;
    juce::TextEditor targetEditor;
    juce::ComboBox strengthBox;

    // Tab 1
    juce::Label trackAudioHeader, bpmLabel, bpmStatusLabel, analysisLabel, gainLabel;
    juce::TextEditor bpmEditor;
    juce::TextButton detectBpmButton { "Detect BPM" }, tapBpmButton { "Tap BPM" }, analyseSelectedButton { "Analyse Selected Track" };
    juce::Slider gainSlider;

    // A cue editor row: route, type, number, value.
    struct CueRow
    {
        juce::Label routeLabel, typeLabel, numberLabel, valueLabel;
        juce::ComboBox routeBox, typeBox;
        juce::TextEditor numberEditor, valueEditor;
    };
    // Tab 2
    juce::Label trackLightingHeader;
    CueRow trackCueRow;
    juce::TextButton recordLightingButton { "Record MIDI Lighting" }, clearAutomationButton { "Clear Automation" };
    // Tab 3
    juce::Label startCueHeader, stopCueHeader;
    CueRow startCueRow, stopCueRow;

    const juce::StringArray& getLightingRouteIds() const noexcept { return lightingRouteIds; }
    void loadCueEditorRow (const IntermissionCue& cue, CueRow& row);
    IntermissionCue readCueEditorRow (const CueRow& row) const;

private:
    void buildPlaylistEditor();
    void showSettingsTabControls();
    void layoutSettingsArea (int width);
    void setUpCueRow (CueRow& row, const juce::String& route, const juce::String& type, const juce::String& number, const juce::String& value);
    void fillRouteBox (juce::ComboBox& box);
    void applySelectedTrackCueRow();
    void applyGlobalCueRow (bool startCue);
    void applyGlobalAudio();
    void applyTargetLufs();
    void applyTypedBpm();
    void applyGain();
    void startSelected();
    void previous();
    void seekFromSlider();
    void analyseAll (bool selectedOnly);
    void choosePlaylistToLoad();
    void choosePlaylistToSave();
    void launchChooser (const IntermissionFileRequest& request, std::function<void (const juce::Array<juce::File>&)> onChosen);
    void tell (bool warning, const juce::String& title, const juce::String& text);
    void tellEditResult (IntermissionController::EditResult result, bool removing);
    void selectTrack (const juce::String& id);
    juce::uint32 now() const;
    int getSelectedRow() const;
    const IntermissionTrack* selectedTrack() const;
    // The track the selected-track panel was loaded for: its edits go there, by id.
    const IntermissionTrack* panelTrack() const;
    void loadEditor (juce::TextEditor& editor, const juce::String& text);
    void noteApplied (juce::TextEditor& editor) { appliedText[&editor] = editor.getText(); }
    bool isPending (juce::TextEditor& editor) const
    {
        const auto it = appliedText.find (&editor);
        return it == appliedText.end() || it->second != editor.getText();
    }
    std::vector<juce::Component*> tabControls (int tab);

    IntermissionController& controller;
    IntermissionWindowHost host;
    const bool showForm;
    bool refreshing = false;
    juce::StringArray lightingRouteIds;
    TapTempo tapTempo;
    juce::String tapTrackId;   // the track the tap series belongs to
    juce::String panelTrackId;
    std::map<juce::TextEditor*, juce::String> appliedText;   // what each editor last loaded or applied
    bool positionDragging = false;
    int dragTrack = -1;   // the player's track when the drag began
    int selectedTab = 0;
    std::unique_ptr<juce::FileChooser> chooser;
    IntermissionFileChooser fileChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (IntermissionMusicContent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IntermissionMusicContent)
};

// The window: made on the first open and kept; its close button only hides it.
class IntermissionMusicWindow final : public juce::DocumentWindow
{
public:
    IntermissionMusicWindow (IntermissionController& controller, IntermissionWindowHost host, bool showForm);
    ~IntermissionMusicWindow() override;

    void closeButtonPressed() override
    {
        content->flushPendingEdits();
        setVisible (false);
    }
    bool isShowForm() const noexcept { return showForm; }
    IntermissionMusicContent& getContent() noexcept { return *content; }

private:
    const bool showForm;
    IntermissionMusicContent* content = nullptr;   // owned by the window

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IntermissionMusicWindow)
};
