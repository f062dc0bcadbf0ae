/*
 * Tests the help topics, the help and legal-document viewers and the legal texts. Help text is
 * checked for fixed phrases, and the Smart Mixer chapters are checked against the labels that a
 * mixer window test rig actually places on screen: collectMixerWindowTexts opens one window for
 * each external mixer kind, presses through its pages and views, and collectWindowTexts walks
 * every component to sort its texts into those shown and all of them. The viewer tests need a
 * display, so they run under a fixture that skips them without one; they pump messages wherever
 * the code under test reacts asynchronously. The plain tests read the help topics and legal
 * strings directly.
 */
#include <gtest/gtest.h>

#include "app/HelpContent.h"
#include "app/LegalDocuments.h"
#include "app/WindowManager.h"
#include "mixerui/MixerWindowTestRig.h"
#include "setlist/PortableShow.h"
#include "support/BareXServer.h"
#include "support/MessagePump.h"

#include <map>

namespace
{
// Every TEST_F in this file skips when prepareBareXServer fails; the plain TEST cases still run
// without a display.
struct Viewers : public ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";
    }
};

// Item texts in index order, so a comparison with an expected list checks the order too.
juce::StringArray comboItems (juce::ComboBox& combo)
{
    juce::StringArray items;
    for (int i = 0; i < combo.getNumItems(); ++i)
        items.add (combo.getItemText (i));
    return items;
}
} // namespace

TEST (HelpTopics, FiftyTwoTopicsInTheirOrderEachWithAChapter)
{
    const auto topics = builtInHelpTopics();
    // Asserted first, so the indexing and the front and back checks below never run on a shorter
    // list.
    ASSERT_EQ (topics.size(), 52u);
    EXPECT_EQ (topics.front().title, "Quick Start");
    EXPECT_EQ (topics[22].title, "Song Timeline, Start / End & Live Extend");
    EXPECT_EQ (topics.back().title, "A Good Live-Show Workflow");
    juce::StringArray titles;
    for (const auto& t : topics)
    {
        EXPECT_GT (t.text.length(), 100) << t.title;
        titles.add (t.title);
    }
    // A case-sensitive removal of duplicates; a count still at 52 means every title is distinct.
    titles.removeDuplicates (false);
    EXPECT_EQ (titles.size(), 52);
}

// The instructions that matter match what the program does.
TEST (HelpTopics, TheInstructionsMatchWhatTheProgramDoes)
{
    // Keyed by title; the titles were checked distinct above, so no topic overwrites another here.
    std::map<juce::String, juce::String> text;
    for (const auto& t : builtInHelpTopics())
        text[t.title] = t.text;

    // says and neverSays are plain substrings, so a phrase inside a longer sentence still counts.
    struct Case { const char* title; std::vector<const char*> says, neverSays; };
    const Case cases[] {
        { "Song Timeline, Start / End & Live Extend", { "arms one extra repeat of the current section", "jumps back to the section's start once", "+1" },
          { "until you release" } },
        { "Pre-Show Check", { "played songs stay in the setlist", "Exit Check", "MIDI, lighting" }, { "short part", "Stop ends the check" } },
        { "Portable Shows", { "one package file", PortableShow::packageExtension.toRawUTF8(), "Open Portable Show...", "Save Updates" },
          { "into one folder", "copy the folder" } },
        { "Quick Start", { "Import Track(s)", "Save Setlist..." }, { "Import Media", "row arrows" } },
        { "Importing Tracks", { "MP3, WAV and M4A", "CDG", "ZIP" }, { "Import Media", "AIFF", "FLAC", "Ogg" } },
        { "Track Info", { "sample rate", "LUFS", "lighting" }, { "key, tempo, gain" } },
        { "Multitrack Routing", { "Gain, mute and solo are set in the multitrack builder" }, { "Set gain, mute and solo per stem" } },
        { "MIDI Learn", { "Learn Play" }, { "Choose an action" } },
        { "Beta Testing and Bug Reports", { "No bug-report or support address is configured" }, { "send it" } },
        { "Settings - General and Legal", { "https only" }, {} },
        { "Troubleshooting - MIDI Not Responding", { "Check Route or Test Route" }, { "route strip" } },
        { "Troubleshooting - Lighting Automation", { "Test Route" }, { "Try Blackout" } },
        // From the mixer window the summary shows the song the window edits.
        { "Smart Mixer - Smart FX", { "VIEW FX SUMMARY... shows, read-only, the effects chosen for this song" }, { "VIEW FX SUMMARY... lists" } },
    };
    for (const auto& c : cases)
    {
        // Asserted first because text[c.title] on a missing title would insert an empty entry and
        // turn every check below into a misleading failure.
        ASSERT_EQ (text.count (c.title), 1u) << c.title;
        for (const char* s : c.says)
            EXPECT_TRUE (text[c.title].contains (s)) << c.title << " should say: " << s;
        for (const char* s : c.neverSays)
            EXPECT_FALSE (text[c.title].contains (s)) << c.title << " should not say: " << s;
    }

    // Neither capitalisation of the phrase may appear in any topic, not just the ones listed
    // above.
    for (const auto& [title, body] : text)
        EXPECT_FALSE (body.contains ("Not available yet") || body.contains ("not available yet")) << title;
}

namespace
{
// Whether a control of the window is on screen: shown, and its parents up to the window too,
// with a size, inside the window.
bool placed (const juce::Component& c, const juce::Component& window)
{
    // Walks from the control up to the window; reaching nullptr means the control is not inside
    // the window at all, and any hidden or zero-sized link on the way rules it out. The window
    // itself is not checked.
    for (const auto* p = &c; p != &window; p = p->getParentComponent())
        if (p == nullptr || ! p->isVisible() || p->getBounds().isEmpty())
            return false;
    // The final test is in window coordinates, so a control that is visible but moved or scrolled
    // wholly outside the window is not counted as placed.
    return window.getLocalBounds().intersects (window.getLocalArea (&c, c.getLocalBounds()));
}

// The texts of a mixer window's controls: buttons, labels and the items of its boxes, its
// source strips' too; into `shown` those the window places on screen now, into `all` every one.
void collectWindowTexts (juce::Component& c, const juce::Component& window, juce::StringArray& shown, juce::StringArray& all)
{
    // A component can match more than one cast, and each match adds its texts.
    juce::StringArray texts;
    if (auto* b = dynamic_cast<juce::Button*> (&c))
        texts.add (b->getButtonText());
    if (auto* l = dynamic_cast<juce::Label*> (&c))
        texts.add (l->getText());
    if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
        for (int i = 0; i < box->getNumItems(); ++i)
            texts.add (box->getItemText (i));
    // Trimmed before empty strings are removed, so whitespace-only labels are dropped too.
    texts.trim();
    texts.removeEmptyStrings();
    all.addArray (texts);
    if (placed (c, window))
        shown.addArray (texts);
    // Recurses into every child even when this one is not placed, so the texts of hidden controls
    // still reach all.
    for (auto* child : c.getChildren())
        collectWindowTexts (*child, window, shown, all);
}

// What the window shows of every kind on every page and view: the four pages, the singer beside
// SMART FX, the EQ graph's own view and the vocal profile library. The song has a rack in use,
// so the singer's send rows are there too.
void collectMixerWindowTexts (juce::StringArray& shown, juce::StringArray& all)
{
    // One fresh rig and window for each of the three external mixer kinds, since some controls
    // appear only for one kind.
    for (auto kind : { DazodExternalMixerKind::none, DazodExternalMixerKind::xair, DazodExternalMixerKind::flow8 })
    {
        MixerWindowTestRig rig;
        // The default singer is configured on channel 1 along with the first singer, so
        // singer-dependent controls are built.
        rig.size = { 1280, 760 };
        rig.global.defaultSingerConfigured = true;
        rig.global.defaultSingerChannel = 1;
        rig.global.singers[0].configured = true;
        auto song = songOf (kind);
        // The first two FX slots are configured, enabled and set to choose their effect
        // automatically.
        for (int n : { 0, 1 })
        {
            auto& slot = song.fxSlots[(size_t) n];
            slot.configured = slot.enabled = slot.autoChooseEffect = true;
        }
        auto window = rig.make (song);
        // Appends to both lists on every call; the repeats this causes are removed at the end.
        const auto look = [&] { collectWindowTexts (*window, *window, shown, all); };
        look();
        // A smart vocal run that finds the default singer's mixer set-up missing shows the singer
        // beside SMART FX, with the singer's send rows.
        if (kind == DazodExternalMixerKind::xair)
        {
            // This press sequence must land on the singer-beside-SMART-FX page, which the check
            // below confirms before its texts are collected.
            press (*window, MixerControl::tabSmartFx);
            press (*window, MixerControl::designRackButton);
            EXPECT_EQ (window->getSession().getPage(), MixerPage::singerOnSmartFx);
            look();
        }
        // Each of the four pages in turn; the loop ends on the backing EQ page for every kind.
        for (auto tab : { MixerControl::tabMixer, MixerControl::tabSingerSetup, MixerControl::tabSmartFx, MixerControl::tabBackingEq })
        {
            press (*window, tab);
            look();
        }
        // An XR/MR singer fed in parallel shows the feed channel.
        if (kind == DazodExternalMixerKind::xair)
        {
            press (*window, MixerControl::tabSingerSetup);
            // Selects the routing box's item at index 2, then goes back to the backing EQ page, so
            // the kinds reach the advanced tweaks press from the same page.
            choose (*window, MixerControl::routingBox, 2);
            look();
            press (*window, MixerControl::tabBackingEq);
        }
        // Pressed twice: once to show the advanced view for its texts, once to leave it before
        // moving on.
        press (*window, MixerControl::advancedTweaksButton);
        look();
        press (*window, MixerControl::advancedTweaksButton);
        press (*window, MixerControl::tabSingerSetup);
        // The library is opened only where its button is placed on the singer setup page for this
        // mixer kind.
        if (placed (*window->getControl (MixerControl::openLibraryButton), *window))
        {
            press (*window, MixerControl::openLibraryButton);
            look();
        }
    }
    // Case-sensitive, so two labels differing only in letter case are both kept.
    shown.removeDuplicates (false);
    all.removeDuplicates (false);
}

// Whether the text names the phrase as a whole (not as a part of a longer word).
bool namesPhrase (const juce::String& text, const juce::String& phrase)
{
    // Checks every occurrence, not just the first. A match at the very start is treated as if a
    // space came before it, and past the end the terminating zero counts as a non-letter. For
    // example "Use" is not named in "User" but is in "Use Global".
    for (int at = text.indexOf (phrase); at >= 0; at = text.indexOf (at + 1, phrase))
    {
        const juce::juce_wchar before = at > 0 ? text[at - 1] : (juce::juce_wchar) ' ';
        const juce::juce_wchar after = text[at + phrase.length()];
        if (! juce::CharacterFunctions::isLetterOrDigit (before) && ! juce::CharacterFunctions::isLetterOrDigit (after))
            return true;
    }
    return false;
}
} // namespace

// Each Smart Mixer chapter names the controls of its page as the window shows them, so a renamed
// button shows up here, and names no control the window never places on screen; the guide no
// longer says the mixer is to come.
TEST_F (Viewers, TheSmartMixerChaptersNameTheWindowsRealControls)
{
    juce::StringArray shown, all;
    // Collected once and shared by every chapter case below.
    collectMixerWindowTexts (shown, all);
    // Outside the window: the Track panel's menu and the batch window.
    const juce::StringArray elsewhere { "OPEN SMART MIXER / EDIT SELECTED SONG...", "BATCH PROCESS SMART FX...", "RUN SMART FX BATCH",
                                        "STOP AFTER CURRENT SONG", "Process new / unprocessed songs only (recommended)",
                                        "VIEW SMART FX RESULTS" };

    std::map<juce::String, juce::String> text;
    for (const auto& t : builtInHelpTopics())
        text[t.title] = t.text;

    struct Case { const char* title; std::vector<const char*> controls; };
    const Case cases[] {
        { "Smart Mixer - Start Here", { "SMART MIXER", "SMART BACKING EQ", "SMART FX", "SMART SINGER + VENUE SETUP", "SAVE & CLOSE",
                                        "SEND SONG TO MIXER NOW", "CANCEL", "CONNECT / TEST", "OPEN SMART MIXER / EDIT SELECTED SONG...",
                                        "BATCH PROCESS SMART FX..." } },
        { "Smart Mixer - Connection and Mixer Page", { "Off - use Dazod mixer only", "Midas MR / Behringer XR - network OSC", "Behringer FLOW 8 - USB MIDI",
                                                       "Mixer IP", "CONNECT / TEST", "FLOW 8 MIDI", "External control", "MIXER CHANNEL",
                                                       "INPUT GAIN / TRIM", "MIX FADER", "MUTE", "LIVE GAIN", "CHECK & SET GAIN - 8s", "Recall fader",
                                                       "Recall mute", "Recall gain", "Recall mapped mixer settings when song starts", "ANALYSE AUDIO",
                                                       "TEST PLAY - KEEPS SONG", "STOP" } },
        { "Smart Mixer - Smart Singer and Vocal Profiles", { "SMART SINGER + VENUE SETUP", "CALIBRATE VOICE - 12s", "CHOOSE INPUT + SING 12s",
                                                             "CAPTURE VOICE - CHOOSE INPUT + SING 12s", "IMPORT A CAPPELLA...", "SINGER / PROFILE",
                                                             "MIC / AUTO GAIN INPUT", "LIVE VOCAL / GATE + COMP CH", "ROUTING", "PARALLEL FX FEED CHANNEL",
                                                             "SAVE SINGER PROFILE", "VOCAL PROFILE", "VOCAL PROFILE LIBRARY", "NEW VOCAL PROFILE",
                                                             "RENAME SELECTED", "DELETE SELECTED", "BACK TO SINGER + VENUE" } },
        { "Smart Mixer - Venue and Live Space", { "Use Live Space venue compensation", "VENUE SOURCE", "MEASUREMENT MIXER CH", "DEVICE INPUT CHANNEL", "MIC PROFILE",
                                                  "MIC / WIRELESS CHAIN", "NEW MEASURED VENUE NAME", "MEASURE + SAVE VENUE - XR/MR RTA (3 CLAPS)",
                                                  "SELECT INPUT + MEASURE + SAVE VENUE (3 CLAPS)", "DELETE SAVED VENUE", "AUDIENCE AT PERFORMANCE",
                                                  "LIVE SPACE TRIM", "REVERB EQ - WET ONLY" } },
        { "Smart Mixer - Smart FX", { "Off / unused", "Auto - reverb", "Auto - reverb + delay", "Auto - delays only", "REPROCESS SELECTED SONG SMART FX",
                                      "Use Global FX Rack for this song", "Recall Global FX Rack with song", "EDIT SELECTED SONG FX...",
                                      "VIEW FX SUMMARY...", "Use", "BATCH PROCESS SMART FX...", "RUN SMART FX BATCH", "STOP AFTER CURRENT SONG",
                                      "Process new / unprocessed songs only (recommended)", "VIEW SMART FX RESULTS" } },
        { "Smart Mixer - Smart Backing EQ", { "PROCESSING MODE", "1 - Backing only", "2 - Backing + Singer", "3 - Backing + Singer + Venue",
                                              "PROCESS SELECTED SONG", "PROCESS PLAYLIST", "Use Performance EQ for this song", "A/B: ORIGINAL", "RESET",
                                              "ALL", "BACKING", "SINGER", "VENUE", "FINAL", "EDIT SELECTED SONG EQ", "CLOSE EQ EDIT" } },
        { "Smart Mixer - Gain, Gate and Compressor", { "AUTO VOCAL GAIN - 10s", "CHECK & SET GAIN - 8s", "Include Smart Gate", "Include Smart Compressor",
                                                       "Recall dynamics with song" } },
        { "Smart Mixer - Save, Recall and Send", { "SAVE & CLOSE", "CANCEL", "Recall mapped mixer settings when song starts", "SEND SONG TO MIXER NOW" } },
    };

    // Counts the chapter cases that passed the title check; compared below with how many topics
    // carry the Smart Mixer prefix.
    int chapters = 0;
    for (const auto& c : cases)
    {
        ASSERT_EQ (text.count (c.title), 1u) << c.title;
        ++chapters;
        for (const char* control : c.controls)
        {
            EXPECT_TRUE (text[c.title].contains (control)) << c.title << " should name: " << control;
            // Each control named must also exist somewhere: placed in the window, or in the short
            // list of controls found outside it.
            EXPECT_TRUE (shown.contains (control) || elsewhere.contains (control)) << control << " is not on the Smart Mixer's screen";
        }
        // A control the window has but never places is not there for the performer.
        for (const auto& hidden : all)
            if (! shown.contains (hidden) && ! elsewhere.contains (hidden))
                EXPECT_FALSE (namesPhrase (text[c.title], hidden)) << c.title << " names " << hidden << ", which the window never shows";
    }
    int smartMixerTopics = 0;
    for (const auto& [title, body] : text)
        smartMixerTopics += title.startsWith ("Smart Mixer - ") ? 1 : 0;
    // Equal counts mean each Smart Mixer chapter in the help is one of the eight cases above; a
    // new chapter without a case fails here.
    EXPECT_EQ (smartMixerTopics, chapters);

    // A missing guide would be inserted empty by the map, and both checks below would then fail.
    const auto& guide = text["Current Dazod Feature Guide"];
    EXPECT_TRUE (guide.contains ("Smart Mixer button on the Track panel"));
    EXPECT_TRUE (guide.contains ("Smart Backing EQ"));
}

TEST_F (Viewers, EveryHelpTopicOpensAndTheSearchNarrowsTheChooser)
{
    DazodHelpContent help;
    auto& combo = help.getTopicCombo();
    const auto& topics = help.getTopics();
    // The chooser holds all 52 topics before any search.
    ASSERT_EQ (combo.getNumItems(), 52);
    // The body is the title in upper case, a blank line, then the topic's text; the first topic is
    // shown from the start.
    EXPECT_TRUE (help.getBody().getText().startsWith ("QUICK START\n\n" + topics[0].text.substring (0, 20)));

    for (int i = 0; i < combo.getNumItems(); ++i)
    {
        // Sent synchronously, so the body changes before the check with no message pumping.
        combo.setSelectedItemIndex (i, juce::sendNotificationSync);
        EXPECT_EQ (help.getBody().getText(), topics[(size_t) i].title.toUpperCase() + "\n\n" + topics[(size_t) i].text) << i;
    }

    // "midi" in any letter case keeps the topics that mention it, in their order, and shows the first.
    juce::StringArray expected;
    for (const auto& t : topics)
        if (t.title.containsIgnoreCase ("midi") || t.text.containsIgnoreCase ("midi"))
            expected.add (t.title);
    ASSERT_FALSE (expected.isEmpty());
    help.getSearchEditor().setText ("mIdI", true);   // the search follows the editor's change message
    // The filter runs on a later message, so the test pumps until the item count matches rather
    // than checking at once.
    ASSERT_TRUE (pumpMessagesUntil ([&combo, &expected] { return combo.getNumItems() == expected.size(); }));
    // Fewer than 52 proves the search really narrowed the list.
    EXPECT_LT (expected.size(), 52);
    EXPECT_EQ (comboItems (combo), expected);
    // The first match is selected and its topic shown.
    EXPECT_EQ (combo.getSelectedItemIndex(), 0);
    EXPECT_TRUE (help.getBody().getText().startsWith (expected[0].toUpperCase() + "\n\n"));

    // Whitespace alone counts as no search and restores all 52 topics.
    help.getSearchEditor().setText ("   ", true);
    EXPECT_TRUE (pumpMessagesUntil ([&combo] { return combo.getNumItems() == 52; }));

    // A string no topic contains leaves an empty chooser, its placeholder text and a hint in the
    // body.
    help.getSearchEditor().setText ("zzqx", true);
    ASSERT_TRUE (pumpMessagesUntil ([&combo] { return combo.getNumItems() == 0; }));
    EXPECT_EQ (combo.getText(), "");
    EXPECT_EQ (combo.getTextWhenNothingSelected(), "Choose a help topic");
    EXPECT_TRUE (help.getBody().getText().startsWith ("No help topics matched your search.\n\nTry a shorter word"));

    help.getSearchEditor().setText ({}, true);
    EXPECT_TRUE (pumpMessagesUntil ([&combo] { return combo.getNumItems() == 52; }));
}

TEST_F (Viewers, TheHelpWindowIsOneModalWindowWithinItsSizeLimitsAndCloses)
{
    WindowManager windows;
    windows.openHelpWindow();
    auto* window = windows.getHelpWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Dazod Help");
    EXPECT_TRUE (window->isCurrentlyModal());
    // The content starts at the viewer's default width.
    EXPECT_EQ (window->getContentComponent()->getWidth(), DazodHelpContent::defaultWidth);

    windows.openHelpWindow();
    // A second open returns the existing window rather than creating another.
    EXPECT_EQ (windows.getHelpWindow(), window) << "never a second one";

    auto* constrainer = window->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // Resizing is limited to 640 x 440 at the least and 1400 x 1000 at the most.
    EXPECT_EQ (constrainer->getMinimumWidth(), 640);
    EXPECT_EQ (constrainer->getMinimumHeight(), 440);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1400);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1000);

    auto* content = dynamic_cast<DazodHelpContent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    // The window goes away on a later message, so the test pumps until the manager reports none.
    content->getCloseButton().triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&windows] { return windows.getHelpWindow() == nullptr; }));
}

TEST_F (Viewers, ANewLegalDocumentReplacesTheOpenOneAndClosingOnlyHides)
{
    WindowManager windows;
    windows.showLegalDocument ("Dazod End-User Licence Agreement", LegalTexts::eula());
    // A SafePointer turns null when its component is deleted, which lets the test see whether this
    // window is destroyed later.
    juce::Component::SafePointer<juce::DocumentWindow> eula (windows.getLegalDocumentWindow());
    ASSERT_NE (eula.getComponent(), nullptr);
    EXPECT_TRUE (eula->isVisible());

    // Closing keeps the window object and only hides it.
    eula->closeButtonPressed();
    EXPECT_EQ (windows.getLegalDocumentWindow(), eula.getComponent());
    EXPECT_FALSE (eula->isVisible());

    windows.showLegalDocument ("Dazod Privacy Policy", LegalTexts::privacyPolicy());
    // Showing another document deleted the hidden window instead of reusing it.
    EXPECT_EQ (eula.getComponent(), nullptr);
    ASSERT_NE (windows.getLegalDocumentWindow(), nullptr);
    EXPECT_EQ (windows.getLegalDocumentWindow()->getName(), "Dazod Privacy Policy");
    EXPECT_TRUE (windows.getLegalDocumentWindow()->isResizable());
}

TEST_F (Viewers, CopyTextTakesTheWholeDocumentAndClosingMeanwhileIsSafe)
{
    const auto text = LegalTexts::thirdPartyNotices();
    {
        LegalDocumentComponent viewer ("Third-Party Notices", text);
        viewer.setSize (700, 500);
        // The clipboard is seeded first, so the check below cannot pass on text already there.
        juce::SystemClipboard::copyTextToClipboard ("before");
        viewer.getCopyButton().triggerClick();
        // The button reads "Copied" after the click and returns to "Copy Text" later by itself.
        ASSERT_TRUE (pumpMessagesUntil ([&viewer] { return viewer.getCopyButton().getButtonText() == "Copied"; }));
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), text);
        EXPECT_TRUE (pumpMessagesUntil ([&viewer] { return viewer.getCopyButton().getButtonText() == "Copy Text"; }));
    }
    {
        // Destroyed while the button still reads "Copied", then the loop runs for 1.5 s so any
        // pending change of label comes due after the viewer is gone.
        auto viewer = std::make_unique<LegalDocumentComponent> ("Third-Party Notices", text);
        viewer->getCopyButton().triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&viewer] { return viewer->getCopyButton().getButtonText() == "Copied"; }));
        viewer.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
    }
}

TEST_F (Viewers, TheTextReflowsNeverNarrowerThan240AndDraggingUpScrollsDown)
{
    LegalDocumentComponent viewer ("Dazod End-User Licence Agreement", LegalTexts::eula());
    viewer.setSize (780, 560);
    auto& content = viewer.getTextContent();
    const int wideHeight = content.getHeight();
    // The text leaves 12 px of the viewport's width free.
    EXPECT_EQ (content.getWidth(), viewer.getViewport().getWidth() - 12);

    viewer.setSize (400, 560);
    EXPECT_GT (content.getHeight(), wideHeight) << "narrower text is taller";
    viewer.setSize (100, 560);
    // At 100 px the text stays 240 px wide instead of shrinking with the viewer.
    EXPECT_EQ (content.getWidth(), 240);

    viewer.setSize (780, 300);
    auto& surface = viewer.getDragSurface();
    // The drag surface stops 14 px short of the viewport's right edge.
    EXPECT_EQ (surface.getRight(), viewer.getViewport().getRight() - 14) << "the scroll bar strip stays free";
    // Pressed at y 200 and then dragged to y 120, an upward move of 80 px.
    const auto press = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 100.0f, 200.0f },
                                         {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &surface, &surface, juce::Time::getCurrentTime(),
                                         { 100.0f, 200.0f }, juce::Time::getCurrentTime(), 1, false);
    surface.mouseDown (press);
    const auto drag = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 100.0f, 120.0f },
                                        {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &surface, &surface, juce::Time::getCurrentTime(),
                                        { 100.0f, 200.0f }, juce::Time::getCurrentTime(), 1, false);
    surface.mouseDrag (drag);
    // The 80 px upward drag moves the view position down by the same 80 px.
    EXPECT_EQ (viewer.getViewport().getViewPositionY(), 80);
}

TEST (LegalTexts, TheNoticesNameWhatThisBuildUsesAndNoDriverKit)
{
    const auto notices = LegalTexts::thirdPartyNotices();
    // Each name must appear in the notices as written, letter case included.
    for (const char* name : { "JUCE", "FFmpeg", "libebur128", "Rubber Band", "Lucide", "LRCLIB", "ISC", "MIT",
                              "GNU General Public License" })
        EXPECT_TRUE (notices.contains (name)) << name;
    // Both names are checked in any letter case.
    EXPECT_FALSE (notices.containsIgnoreCase ("ASIO"));
    EXPECT_FALSE (notices.containsIgnoreCase ("Steinberg"));
    EXPECT_TRUE (LegalTexts::privacyPolicy().contains ("Only when you press Search in the lyrics search"));
    // Each contact heading sits at the start of a line, the first after a blank line.
    EXPECT_TRUE (LegalTexts::contact().contains ("\n\nSupport: "));
    EXPECT_TRUE (LegalTexts::contact().contains ("\nPrivacy: "));
    EXPECT_TRUE (LegalTexts::contact().contains ("\nLicensing: "));
}

// No address of this build leads anywhere yet: the texts say so instead of showing a made-up one.
TEST (LegalTexts, NoMadeUpAddressIsShownAsIfReal)
{
    // Every legal text is checked, not only the contact page.
    const std::pair<const char*, juce::String> documents[] = {
        { "contact", LegalTexts::contact() },         { "EULA", LegalTexts::eula() },
        { "privacy", LegalTexts::privacyPolicy() },   { "diagnostics", LegalTexts::betaDiagnostics() },
        { "notices", LegalTexts::thirdPartyNotices() },
    };
    for (const auto& [name, text] : documents)
    {
        // Neither the ".example" marker nor an "@" may appear in any text.
        EXPECT_FALSE (text.contains (".example")) << name;
        EXPECT_FALSE (text.contains ("@")) << name;
    }
    const auto contact = LegalTexts::contact();
    // Each heading must be followed by the same no-address notice, in exactly these line
    // positions.
    for (const char* line : { "\n\nSupport: no address is configured for this build\n",
                              "\nPrivacy: no address is configured for this build\n",
                              "\nLicensing: no address is configured for this build" })
        EXPECT_TRUE (contact.contains (line)) << line;
    EXPECT_TRUE (contact.contains ("No postal address is configured for this build."));
}
