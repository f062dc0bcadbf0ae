/*
 * Builds the Displays settings tab on top of the presentation and show controllers and the
 * setlist. refreshFromSettings fills every combo from the stored values without notifications, and
 * only then are the change handlers attached. Each handler writes its choice back to its owner,
 * calls changed() so the root can save, and moves the floating window where that applies. Combo
 * item IDs are always the stored zero-based index or enum value plus one, because ID 0 means
 * nothing is selected. The display list cached in displays feeds both display combos and the
 * detection text.
 */
#include "app/DisplaySettingsPage.h"

#include "lyrics/PresentationController.h"
#include "show/ShowController.h"
#include "setlist/SetlistModel.h"

namespace
{
// Amber tint for the detection label while video and lyrics point to the same display.
const juce::Colour sameScreenColour { 0xffffc857 };

// The alpha dims secondary text: the description and detection lines use 0.72, headings stay fully
// white.
void setUpDisplayLabel (juce::Label& label, const juce::String& text, float alpha = 1.0f)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (alpha));
}
} // namespace

// Precondition: index must be valid, since getReference does not check it. The primary suffix is
// added at most once, because the loop stops at the first main display with the same area. For
// example, index 1 with a 1920 x 1080 area at (1920, 0) that is not primary gives "Display 2 -
// 1920 x 1080 @ 1920,0".
juce::String describeDisplay (const juce::Array<DisplayInfo>& displays, int index)
{
    const auto& d = displays.getReference (index);
    juce::String name = "Display " + juce::String (index + 1);
    for (const auto& other : displays)
        if (other.isMain && other.totalArea == d.totalArea)
        {
            name << " (Primary)";
            break;
        }
    const auto& a = d.totalArea;
    return name + " - " + juce::String (a.getWidth()) + " x " + juce::String (a.getHeight()) + " @ "
           + juce::String (a.getX()) + "," + juce::String (a.getY());
}

juce::String displayCountText (int numDisplays)
{
    // Only a count of exactly one drops the "s": 1 gives "Detected 1 display.", and 0 gives
    // "Detected 0 displays.".
    return "Detected " + juce::String (numDisplays) + " display" + (numDisplays == 1 ? "" : "s") + ".";
}

DisplaySettingsPage::DisplaySettingsPage (PresentationController& presentationToUse, ShowController& showToUse, SetlistModel& setlistToUse)
    : presentation (presentationToUse), show (showToUse), setlist (setlistToUse)
{
    setUpDisplayLabel (titleLabel, "Performance Display Outputs");
    titleLabel.setFont (juce::Font (20.0f, juce::Font::bold));
    setUpDisplayLabel (descriptionLabel, "Choose output screens and Full / Half / Disabled presentation modes. Half mode docks the "
                                  "active lyrics/video view on the RIGHT in landscape and the LOWER HALF in portrait, "
                                  "leaving Dazod controls visible.", 0.72f);
    setUpDisplayLabel (videoDisplayLabel, "Video / Projector");
    setUpDisplayLabel (lyricsDisplayLabel, "Lyrics / Performer");
    setUpDisplayLabel (videoModeLabel, "Video mode");
    setUpDisplayLabel (lyricsModeLabel, "Lyrics mode");
    setUpDisplayLabel (afterSongLabel, "After a song plays");

    videoDisplayCombo.setTooltip ("Full-screen MP4/CDG video output");
    lyricsDisplayCombo.setTooltip ("Full-screen Song Notes / lyrics output");
    // Item IDs 1 to 3 map to PresentationMode values 0 to 2 (Disabled, Half, Full) through the
    // minus one in the handlers.
    for (auto* combo : { &videoModeCombo, &lyricsModeCombo })
        combo->addItemList ({ "Disabled", "Half screen", "Full screen" }, 1);
    // IDs 1 to 3 map to PlayedSongBehaviour values 0 to 2 in the order listed.
    afterSongCombo.addItemList ({ "Remove from this run", "Keep + grey out", "Keep + checkmark" }, 1);
    afterSongCombo.setTooltip ("Choose what happens to a song after it has played");
    resetPlayedButton.setTooltip ("Clear the grey or tick of every played song in this run");

    for (auto* c : std::initializer_list<juce::Component*> {
             &titleLabel, &descriptionLabel, &videoDisplayLabel, &lyricsDisplayLabel, &detectionLabel,
             &videoModeLabel, &lyricsModeLabel, &afterSongLabel, &videoDisplayCombo, &lyricsDisplayCombo,
             &videoModeCombo, &lyricsModeCombo, &afterSongCombo, &refreshButton, &resetPlayedButton })
        addAndMakeVisible (c);

    refreshFromSettings();

    // Attached only now, so that building the page never runs them.
    videoDisplayCombo.onChange = [this]
    {
        // ID 0 means no display is selected, for example after an empty display list, so nothing
        // is stored.
        if (videoDisplayCombo.getSelectedId() == 0)
            return;
        presentation.setVideoOutputDisplayIndex (videoDisplayCombo.getSelectedId() - 1);
        changed();
        // The window is placed only after the new index is stored, so it lands on the chosen
        // display.
        presentation.placeFloatingVideoWindow();
        // The detection text compares the two combos' selected IDs, so it is redone after every
        // routing change.
        updateDetectionText();
    };
    lyricsDisplayCombo.onChange = [this]
    {
        if (lyricsDisplayCombo.getSelectedId() == 0)
            return;
        presentation.setLyricsOutputDisplayIndex (lyricsDisplayCombo.getSelectedId() - 1);
        changed();
        presentation.placeFloatingLyricsWindow();
        updateDetectionText();
    };
    videoModeCombo.onChange = [this]
    {
        // The clamp keeps the cast within the enum's range; with nothing selected, ID 0 gives
        // minus one, which becomes 0 (Disabled).
        presentation.setVideoPresentationMode ((PresentationMode) juce::jlimit (0, 2, videoModeCombo.getSelectedId() - 1));
        changed();
        // The root is told before the window is placed again.
        if (onPresentationChanged != nullptr)
            onPresentationChanged();
        presentation.placeFloatingVideoWindow();
    };
    lyricsModeCombo.onChange = [this]
    {
        presentation.setLyricsPresentationMode ((PresentationMode) juce::jlimit (0, 2, lyricsModeCombo.getSelectedId() - 1));
        changed();
        if (onPresentationChanged != nullptr)
            onPresentationChanged();
        presentation.placeFloatingLyricsWindow();
    };
    afterSongCombo.onChange = [this]
    {
        // Clamped the same way, so an empty selection stores behaviour 0 (remove from this run).
        show.setPlayedSongBehaviour (static_cast<PlayedSongBehaviour> (juce::jlimit (0, 2, afterSongCombo.getSelectedId() - 1)));
        changed();
        if (onSetlistLookChanged != nullptr)
            onSetlistLookChanged();
    };
    refreshButton.onClick = [this]
    {
        refreshFromSettings();
        presentation.placeFloatingVideoWindow();
        presentation.placeFloatingLyricsWindow();
    };
    resetPlayedButton.onClick = [this]
    {
        // Played marks live only for this run: nothing is marked changed or saved.
        setlist.editEverySong (SongField::played, [] (PlaylistItem& item) { item.played = false; });
        if (onSetlistLookChanged != nullptr)
            onSetlistLookChanged();
    };
}

// The page stores nothing itself; saving happens only if the root has set onSettingsChanged.
void DisplaySettingsPage::changed()
{
    if (onSettingsChanged != nullptr)
        onSettingsChanged();
}

void DisplaySettingsPage::fillDisplayCombo (juce::ComboBox& combo, int storedIndex)
{
    // The combo is cleared without a notification so its onChange handler cannot overwrite the
    // stored index. With no displays it stays empty and its selected ID stays 0.
    combo.clear (juce::dontSendNotification);
    for (int i = 0; i < displays.size(); ++i)
        combo.addItem (describeDisplay (displays, i), i + 1);
    // An index beyond the displays present shows the last one; the stored value stays.
    if (! displays.isEmpty())
        combo.setSelectedId (juce::jlimit (0, displays.size() - 1, storedIndex) + 1, juce::dontSendNotification);
}

void DisplaySettingsPage::refreshFromSettings()
{
    // Taking one snapshot means the combos, describeDisplay and the count in the detection text
    // all read the same list.
    displays = presentation.getDisplayList().getDisplays();
    fillDisplayCombo (videoDisplayCombo, presentation.getVideoOutputDisplayIndex());
    fillDisplayCombo (lyricsDisplayCombo, presentation.getLyricsOutputDisplayIndex());
    // Enum value plus one gives the item ID, matching the order in which the items were added.
    videoModeCombo.setSelectedId ((int) presentation.getVideoPresentationMode() + 1, juce::dontSendNotification);
    lyricsModeCombo.setSelectedId ((int) presentation.getLyricsPresentationMode() + 1, juce::dontSendNotification);
    afterSongCombo.setSelectedId ((int) show.getPlayedSongBehaviour() + 1, juce::dontSendNotification);
    updateDetectionText();
}

void DisplaySettingsPage::updateDetectionText()
{
    // Two combos that both have nothing selected (ID 0) are not counted as the same screen. For
    // example, both at ID 2 gives the amber warning.
    const bool same = videoDisplayCombo.getSelectedId() != 0 && videoDisplayCombo.getSelectedId() == lyricsDisplayCombo.getSelectedId();
    detectionLabel.setText (displayCountText (displays.size())
                                + (same ? "  Video and lyrics currently point to the SAME screen."
                                        : "  Video and lyrics are routed independently."),
                            juce::dontSendNotification);
    detectionLabel.setColour (juce::Label::textColourId, same ? sameScreenColour : juce::Colours::white.withAlpha (0.72f));
}

void DisplaySettingsPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}

void DisplaySettingsPage::resized()
{
    auto area = getLocalBounds().reduced (24);
    // Keeps the width and height from going negative when the page is smaller than twice the 24 px
    // margin.
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
    const int w = area.getWidth();

    // Each row skips its gap and then takes its height, both capped to what is left. A short page
    // therefore squeezes the lower rows to zero height instead of going negative.
    const auto row = [&area] (int gap, int height)
    {
        area.removeFromTop (juce::jmin (gap, area.getHeight()));
        return area.removeFromTop (juce::jmin (height, area.getHeight()));
    };
    // The label takes at most 150 px, capped by the content width, and the combo takes the rest of
    // the row.
    const auto labelled = [w] (juce::Rectangle<int> r, juce::Label& label, juce::ComboBox& combo)
    {
        label.setBounds (r.removeFromLeft (juce::jmin (w, 150)));
        combo.setBounds (r);
    };

    titleLabel.setBounds (row (0, 32));
    descriptionLabel.setBounds (row (0, 42));
    labelled (row (12, 36), videoDisplayLabel, videoDisplayCombo);
    labelled (row (10, 36), lyricsDisplayLabel, lyricsDisplayCombo);
    labelled (row (14, 36), videoModeLabel, videoModeCombo);
    labelled (row (8, 36), lyricsModeLabel, lyricsModeCombo);
    labelled (row (8, 36), afterSongLabel, afterSongCombo);

    auto buttons = row (10, 36);
    // Each button is up to 180 px wide, with up to a 10 px gap between them. Every step is capped
    // by the width still free, so a narrow page shrinks the second button first.
    const int b = juce::jmin (w, 180);
    refreshButton.setBounds (buttons.removeFromLeft (b));
    buttons.removeFromLeft (juce::jmin (w - b, 10));
    resetPlayedButton.setBounds (buttons.removeFromLeft (juce::jmin (buttons.getWidth(), 180)));
    detectionLabel.setBounds (row (8, 46));
}
