/*
 * Fills the help dialog. The search box filters the built-in topics into matches, the combo lists
 * those matches, and the read-only body shows the chosen topic. matches holds topic indices in
 * combo order, so item i + 1 stands for topics[matches[i]]. Each text change rebuilds the combo
 * and selects its first item with a synchronous notification, so the body follows at once. With no
 * match, the body shows a hint instead. Close ends the modal state of the enclosing DialogWindow,
 * if there is one.
 */
#include "app/HelpContent.h"

// An empty or whitespace-only search returns every index in order. Otherwise a topic matches when
// its title or its text contains the trimmed query, ignoring case.
std::vector<int> matchHelpTopics (const std::vector<HelpTopic>& topics, const juce::String& search)
{
    const auto q = search.trim();
    std::vector<int> result;
    for (int i = 0; i < (int) topics.size(); ++i)
        if (q.isEmpty() || topics[(size_t) i].title.containsIgnoreCase (q) || topics[(size_t) i].text.containsIgnoreCase (q))
            result.push_back (i);
    return result;
}

DazodHelpContent::DazodHelpContent()
{
    titleLabel.setText ("Dazod Help", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (22.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);

    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff253344));
    closeButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    searchEditor.setFont (juce::Font (15.0f));
    searchEditor.setJustification (juce::Justification::centredLeft);
    searchEditor.setTextToShowWhenEmpty ("Search help...", juce::Colours::white.withAlpha (0.45f));
    searchEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff151a21));
    searchEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    searchEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3a4655));

    topicCombo.setTextWhenNothingSelected ("Choose a help topic");

    body.setMultiLine (true, true);
    body.setReadOnly (true);
    body.setScrollbarsShown (true);
    body.setCaretVisible (false);
    body.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff11161d));
    body.setColour (juce::TextEditor::textColourId, juce::Colours::white.withAlpha (0.92f));
    body.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff303946));
    body.setFont (juce::Font (15.0f));

    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &closeButton, &searchEditor, &topicCombo, &body })
        addAndMakeVisible (c);

    topics = builtInHelpTopics();
    // The search is still empty here, so the combo lists every topic.
    filterTopics();

    searchEditor.onTextChange = [this] { filterTopics(); };
    topicCombo.onChange = [this] { showChosenTopic(); };
    closeButton.onClick = [this]
    {
        // Outside a DialogWindow the click does nothing.
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (0);
    };

    // The handlers were not attached yet when the first topic was chosen.
    showChosenTopic();
    setSize (defaultWidth, defaultHeight);
}

void DazodHelpContent::filterTopics()
{
    // matches is rebuilt before the combo, so the synchronous selection below reads the new list.
    matches = matchHelpTopics (topics, searchEditor.getText());
    topicCombo.clear (juce::dontSendNotification);
    for (size_t i = 0; i < matches.size(); ++i)
        topicCombo.addItem (topics[(size_t) matches[i]].title, (int) i + 1);

    // The first match is selected with a synchronous notification, so the body is updated before
    // this returns once onChange is attached.
    if (! matches.empty())
        topicCombo.setSelectedId (1, juce::sendNotificationSync);
    else
        body.setText ("No help topics matched your search.\n\n"
                      "Try a shorter word such as songs, setlist, lyrics, audio, MIDI, lighting or multitrack.",
                      false);
}

void DazodHelpContent::showChosenTopic()
{
    const int index = topicCombo.getSelectedItemIndex();
    // Returns early with nothing selected (index -1) or if an index points outside matches or
    // topics.
    if (index < 0 || index >= (int) matches.size() || matches[(size_t) index] < 0 || matches[(size_t) index] >= (int) topics.size())
        return;
    const auto& topic = topics[(size_t) matches[(size_t) index]];
    body.setText (topic.title.toUpperCase() + "\n\n" + topic.text, false);
    // Moves the caret to the start so the new topic is shown from its top.
    body.setCaretPosition (0);
}

void DazodHelpContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff20242c));
}

void DazodHelpContent::resized()
{
    auto area = getLocalBounds().reduced (18);
    const int w = juce::jmax (0, area.getWidth());

    auto top = area.removeFromTop (juce::jmin (38, area.getHeight()));
    // The close button is a seventh of the width, clamped to 86 to 112 px and never wider than the
    // content. For example, a 700 px width gives 100.
    closeButton.setBounds (top.removeFromRight (juce::jmin (w, juce::jlimit (86, 112, getWidth() / 7))));
    top.removeFromRight (juce::jmin (8, top.getWidth()));
    titleLabel.setBounds (top);

    area.removeFromTop (juce::jmin (8, area.getHeight()));
    auto searchRow = area.removeFromTop (juce::jmin (36, area.getHeight()));
    // The combo is half the content width, clamped to 260 to 420 px and capped to the row. For
    // example, w = 600 gives 300, and the search box takes the rest.
    topicCombo.setBounds (searchRow.removeFromRight (juce::jmin (searchRow.getWidth(), juce::jlimit (260, 420, w / 2))));
    searchRow.removeFromRight (juce::jmin (10, searchRow.getWidth()));
    searchEditor.setBounds (searchRow);

    area.removeFromTop (juce::jmin (12, area.getHeight()));
    // The body gets all the height left below the search row.
    body.setBounds (area);
}
