#pragma once

#include "common/JuceHeaders.h"

#include <vector>

struct HelpTopic
{
    juce::String title, text;
};

// The built-in user guide, in its fixed order.
std::vector<HelpTopic> builtInHelpTopics();

// Positions of the topics whose title or text contains the search text (trimmed, any letter
// case); all of them for an empty search.
std::vector<int> matchHelpTopics (const std::vector<HelpTopic>& topics, const juce::String& search);

// The help window's content: search, topic chooser and the chosen topic's text. Message thread.
class DazodHelpContent : public juce::Component
{
public:
    DazodHelpContent();

    void filterTopics();

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int defaultWidth = 920, defaultHeight = 680;

    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::TextEditor& getSearchEditor() noexcept { return searchEditor; }
    juce::ComboBox& getTopicCombo() noexcept { return topicCombo; }
    juce::TextEditor& getBody() noexcept { return body; }
    const std::vector<int>& getMatches() const noexcept { return matches; }
    const std::vector<HelpTopic>& getTopics() const noexcept { return topics; }

private:
    void showChosenTopic();

    juce::Label titleLabel;
    juce::TextButton closeButton { "Close" };
    juce::TextEditor searchEditor;
    juce::ComboBox topicCombo;
    juce::TextEditor body;
    std::vector<HelpTopic> topics;
    std::vector<int> matches;

    JUCE_DECLARE_NON_COPYABLE (DazodHelpContent)
};
