#pragma once

#include "common/JuceHeaders.h"

#include <functional>

// The built-in legal texts.
namespace LegalTexts
{
juce::String eula();
juce::String privacyPolicy();
juce::String betaDiagnostics();
juce::String thirdPartyNotices();
juce::String contact();   // trading name, postal address and the three contact addresses
} // namespace LegalTexts

// One legal document: its title, Copy Text and the text in a viewport that scrolls by dragging.
class LegalDocumentComponent : public juce::Component
{
public:
    LegalDocumentComponent (const juce::String& title, const juce::String& text);

    void paint (juce::Graphics&) override;
    void resized() override;

    // The laid-out text; never narrower than 240 px.
    class LegalTextContent : public juce::Component
    {
    public:
        explicit LegalTextContent (const juce::String& text);
        void updateLayout (int width);
        void paint (juce::Graphics&) override;

    private:
        juce::String text;
        juce::TextLayout layout;
        int laidOutWidth = 0;
    };

    // Lies over the viewport: dragging moves the text with the pointer.
    class DragScrollSurface : public juce::Component
    {
    public:
        explicit DragScrollSurface (juce::Viewport& viewport);
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;

    private:
        juce::Viewport& viewport;
        int startX = 0, startY = 0;
    };

    juce::TextButton& getCopyButton() noexcept { return copyButton; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    LegalTextContent& getTextContent() noexcept { return content; }
    DragScrollSurface& getDragSurface() noexcept { return dragSurface; }

private:
    juce::Label titleLabel;
    juce::TextButton copyButton { "Copy Text" };
    juce::String text;
    LegalTextContent content;
    juce::Viewport viewport;
    DragScrollSurface dragSurface { viewport };

    JUCE_DECLARE_WEAK_REFERENCEABLE (LegalDocumentComponent)
    JUCE_DECLARE_NON_COPYABLE (LegalDocumentComponent)
};

// The resizable window a document is shown in; closing only hides it.
class LegalDocumentWindow : public juce::DocumentWindow
{
public:
    LegalDocumentWindow (const juce::String& title, const juce::String& text);
    void closeButtonPressed() override { setVisible (false); }
};

// The Legal tab: contact text, one button per document and the diagnostics consent, which is
// stored at once in the settings file (not at all without one).
class LegalSettingsPage : public juce::Component
{
public:
    LegalSettingsPage (juce::PropertiesFile* settingsFile, std::function<void (const juce::String&, const juce::String&)> showDocument);

    static constexpr const char* consentKey = "betaDiagnosticsConsent";

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton eulaButton { "View EULA" }, privacyButton { "Privacy Policy" },
                     diagnosticsButton { "Beta Diagnostics" }, noticesButton { "Third-Party Notices" };
    juce::ToggleButton consentToggle { "Allow optional beta diagnostics (nothing is sent by this version)" };

private:
    juce::Label titleLabel, subtitleLabel, contactLabel;

    JUCE_DECLARE_NON_COPYABLE (LegalSettingsPage)
};
