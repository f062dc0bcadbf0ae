/*
 * A read-only summary component and the document window that hosts it. The component fetches song
 * names and states per row index, and the current live-space settings, through std::function
 * providers. It shows either a detail editor or an overview list fed by OverviewModel. It exports
 * an audit through a file chooser, and both the chooser's launch and the outcome message are
 * std::function members that can be replaced. The document window wraps the component as its
 * content and hands it back through getSummary.
 */
#pragma once

#include "common/JuceHeaders.h"
#include "settings/LiveSpaceSettings.h"
#include "smartvocal/SmartVocalFxSummaryText.h"
#include "song/SmartVocalSongState.h"

#include <functional>
#include <memory>

// The read-only report over the smart vocal designs of a list of songs: one song's saved design
// (SONG DETAIL) or one line per song (SETLIST OVERVIEW), the count of the automatic picks, the
// export of the full audit and a jump into the mixer window. It changes nothing. Message thread.
class DazodSmartVocalFxSummaryWindow final : public juce::Component,
                                             private juce::Timer
{
public:
    using NameProvider = std::function<juce::String (int)>;
    using StateProvider = std::function<DazodExternalMixerSongState (int)>;
    using LiveSpaceProvider = std::function<DazodLiveSpaceSettings()>;
    using OpenSongInMixer = std::function<void (int)>;

    // Takes the row count, the starting row and four callbacks of the alias types above: a name
    // per row index, a state per row index, the current live-space settings, and opening a row in
    // the mixer.
    DazodSmartVocalFxSummaryWindow (int numRows, int initialRow, NameProvider songNameProvider,
                                    StateProvider songStateProvider, LiveSpaceProvider liveSpaceProvider,
                                    OpenSongInMixer openSongInMixer);
    ~DazodSmartVocalFxSummaryWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void setView (bool overview);
    void refreshSongDetail();
    juce::String songNameForRow (int row) const;
    DazodExternalMixerSongState songStateForRow (int row) const;
    DazodLiveSpaceSettings currentLiveSpaceSettings() const;
    SmartVocalReportRows reportRows() const;
    juce::String buildFullSetlistAuditText() const;
    void exportFullSetlistAudit();

    // Where the export chooser starts and what it may use; tests replace the chooser's launch.
    std::function<juce::Time()> now = [] { return juce::Time::getCurrentTime(); };
    // Receives the chooser, the file it should start at, and the completion to call with the
    // chooser once the user is done; writeFullSetlistAuditFile has the shape of such a completion.
    std::function<void (juce::FileChooser&, const juce::File& startsAt, std::function<void (const juce::FileChooser&)>)> launchChooser;
    // How the outcome is shown; by default an asynchronous message box.
    std::function<void (juce::MessageBoxIconType, const juce::String&, const juce::String&)> showMessage;

    // For tests and pictures.
    int getSelectedRow() const noexcept { return selectedRow; }
    bool isOverview() const noexcept { return overviewMode; }
    int getNumRows() const noexcept { return numRows; }
    // Lets a test drive timerCallback directly instead of waiting for the timer.
    void runTimerTick() { timerCallback(); }
    juce::TextEditor& getDetailEditor() noexcept { return detailEditor; }
    juce::ComboBox& getSongBox() noexcept { return songBox; }
    juce::ListBox& getList() noexcept { return list; }
    juce::Label& getDistributionLabel() noexcept { return distributionLabel; }
    juce::TextButton& getSongDetailButton() noexcept { return songDetailButton; }
    juce::TextButton& getOverviewButton() noexcept { return overviewButton; }
    juce::TextButton& getViewSelectedButton() noexcept { return viewSelectedButton; }
    juce::TextButton& getEditInMixerButton() noexcept { return editInMixerButton; }
    juce::TextButton& getExportButton() noexcept { return exportButton; }
    juce::TextButton& getRefreshButton() noexcept { return refreshButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    // Returns the chooser held in exportChooser, or null while none is held.
    juce::FileChooser* getPendingChooser() const noexcept { return exportChooser.get(); }

    // The save chooser's completion.
    void writeFullSetlistAuditFile (const juce::FileChooser& chooser, const juce::String& text);

    // Adapts the window to juce::ListBox; each override works through the window reference it
    // holds.
    class OverviewModel final : public juce::ListBoxModel
    {
    public:
        explicit OverviewModel (DazodSmartVocalFxSummaryWindow& w) : window (w) {}
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void selectedRowsChanged (int lastRowSelected) override;

    private:
        // A reference, so the model must never outlive its window; as a member of that window it
        // does not.
        DazodSmartVocalFxSummaryWindow& window;
    };

private:
    void timerCallback() override;
    void songBoxChanged();
    void viewSelectedSongDetail();
    void refreshAll();
    void show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text);

    int numRows = 0;
    NameProvider songNameProvider;
    StateProvider songStateProvider;
    LiveSpaceProvider liveSpaceProvider;
    OpenSongInMixer openSongInMixer;
    int selectedRow = 0;
    bool overviewMode = false;

    juce::Label titleLabel, subtitleLabel, songLabel, columnHeader, distributionLabel;
    juce::TextButton songDetailButton { "SONG DETAIL" }, overviewButton { "SETLIST OVERVIEW" };
    juce::ComboBox songBox;
    juce::TextEditor detailEditor;
    // Declared before list, so it is destroyed after the list that may still point at it as its
    // model.
    OverviewModel overviewModel { *this };
    juce::ListBox list;
    juce::TextButton viewSelectedButton { "VIEW SELECTED SONG DETAIL" }, editInMixerButton { "EDIT THIS SONG IN ADVANCED..." },
        exportButton { "EXPORT FULL SETLIST TXT..." }, refreshButton { "REFRESH" }, closeButton { "CLOSE" };
    // Owned here because JUCE's asynchronous FileChooser must stay alive until its completion has
    // run.
    std::unique_ptr<juce::FileChooser> exportChooser;

    // Lets asynchronous callbacks hold a juce::WeakReference and find out whether the window still
    // exists before they touch it.
    JUCE_DECLARE_WEAK_REFERENCEABLE (DazodSmartVocalFxSummaryWindow)
    JUCE_DECLARE_NON_COPYABLE (DazodSmartVocalFxSummaryWindow)
};

// The mixer window's summary: always on top, only hidden when closed.
class DazodSmartVocalFxSummaryDocumentWindow final : public juce::DocumentWindow
{
public:
    DazodSmartVocalFxSummaryDocumentWindow (int numRows, int initialRow,
                                            DazodSmartVocalFxSummaryWindow::NameProvider songNameProvider,
                                            DazodSmartVocalFxSummaryWindow::StateProvider songStateProvider,
                                            DazodSmartVocalFxSummaryWindow::LiveSpaceProvider liveSpaceProvider,
                                            DazodSmartVocalFxSummaryWindow::OpenSongInMixer openSongInMixer);
    void closeButtonPressed() override;
    // Null when there is no content component or when the content is of another type.
    DazodSmartVocalFxSummaryWindow* getSummary() const { return dynamic_cast<DazodSmartVocalFxSummaryWindow*> (getContentComponent()); }
};
