/*
 * Shows one legal text in a scrollable panel and builds the Legal tab that opens such panels.
 * LegalTextContent lays the text out at the viewport's width and sizes itself to the result. The
 * viewport scrolls that content, and DragScrollSurface, laid over all of the viewport except its
 * scroll bar, turns a vertical drag into a new view position. Copy Text puts the whole text on the
 * clipboard and restores its label after a delay. LegalSettingsPage passes a title and freshly
 * built text to the showDocument callback for each button, and stores the consent toggle in the
 * settings file as soon as it is clicked.
 */
#include "app/LegalDocuments.h"

namespace
{
// Used for the viewport's scroll bar, for the strip kept free of the drag surface and for the
// width given to the text.
constexpr int scrollBarThickness = 10;
}

LegalDocumentComponent::LegalTextContent::LegalTextContent (const juce::String& textToShow)
    : text (textToShow)
{
}

void LegalDocumentComponent::LegalTextContent::updateLayout (int width)
{
    // Any width under 240 px, including 0 or a negative value from an early layout pass, is laid
    // out at 240.
    width = juce::jmax (width, 240);
    // A fresh layout has zero height, so the first call always lays out; later calls at an
    // unchanged width skip the work.
    if (width == laidOutWidth && layout.getHeight() > 0.0f)
        return;

    laidOutWidth = width;
    juce::AttributedString attributed;
    attributed.setLineSpacing (3.0f);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.append (text, juce::Font (16.0f), juce::Colours::white.withAlpha (0.9f));
    // Wraps at the width minus 28 px, the 14 px that paint trims on each side; at 240 px the text
    // wraps at 212 px.
    layout.createLayout (attributed, (float) juce::jmax (1, width - 28));
    // Height is the text's height plus 32 px, which covers paint's 12 px top and bottom trim: text
    // 400 px tall gives a 432 px component for the viewport to scroll.
    setSize (width, juce::jmax (1, juce::roundToInt (layout.getHeight()) + 32));
    repaint();
}

void LegalDocumentComponent::LegalTextContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff151a21));
    layout.draw (g, getLocalBounds().toFloat().withTrimmedLeft (14.0f).withTrimmedRight (14.0f)
                        .withTrimmedTop (12.0f).withTrimmedBottom (12.0f));
}

LegalDocumentComponent::DragScrollSurface::DragScrollSurface (juce::Viewport& viewportToUse)
    : viewport (viewportToUse)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void LegalDocumentComponent::DragScrollSurface::mouseDown (const juce::MouseEvent&)
{
    // Records the view position at press time so each drag offset is applied to that start rather
    // than added up.
    startX = viewport.getViewPositionX();
    startY = viewport.getViewPositionY();
}

void LegalDocumentComponent::DragScrollSurface::mouseDrag (const juce::MouseEvent& e)
{
    // X stays at its start and Y moves opposite the pointer: dragging down 50 px from a view at
    // 300 sets 250, so the text follows the pointer.
    viewport.setViewPosition (startX, startY - e.getDistanceFromDragStartY());
}

LegalDocumentComponent::LegalDocumentComponent (const juce::String& title, const juce::String& textToShow)
    : text (textToShow), content (textToShow)
{
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel.setJustificationType (juce::Justification::centredLeft);

    // Clicks pass through the text so the drag surface and the viewport receive them.
    content.setInterceptsMouseClicks (false, false);
    // false because content is a member of this component, so the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha (0.45f));
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);

    copyButton.onClick = [this]
    {
        // Copies the stored plain text, not the laid-out version.
        juce::SystemClipboard::copyTextToClipboard (text);
        copyButton.setButtonText ("Copied");
        // The timer can fire after the component is gone; the weak reference then gives null and
        // the label reset is skipped.
        juce::WeakReference<LegalDocumentComponent> weakThis (this);
        juce::Timer::callAfterDelay (1200, [weakThis]
        {
            if (auto* self = weakThis.get())
                self->copyButton.setButtonText ("Copy Text");
        });
    };

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (viewport);
    addAndMakeVisible (dragSurface);
    addAndMakeVisible (copyButton);
    setSize (780, 560);
}

void LegalDocumentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff20242c));
}

void LegalDocumentComponent::resized()
{
    auto area = getLocalBounds().reduced (14);
    const int w = juce::jmax (0, area.getWidth());
    // Each piece is clamped to what remains, so a component smaller than its margins gets
    // zero-size children instead of negative ones.
    auto top = area.removeFromTop (juce::jmin (juce::jmax (0, area.getHeight()), 42));
    copyButton.setBounds (top.removeFromRight (juce::jmin (w, 118)));
    top.removeFromRight (juce::jmin (8, top.getWidth()));
    titleLabel.setBounds (top);
    area.removeFromTop (juce::jmin (8, area.getHeight()));
    viewport.setBounds (area);

    // The scroll bar strip stays outside the drag surface, so it still works.
    dragSurface.setBounds (viewport.getBounds().withTrimmedRight (juce::jmin (viewport.getWidth(), scrollBarThickness + 4)));
    // The drag surface goes above the viewport and the copy button above that, so the button still
    // gets its clicks.
    dragSurface.toFront (false);
    copyButton.toFront (false);

    // Content width is the viewport's width minus the scroll bar and 2 px: a 700 px viewport gives
    // 688 px, which wraps at 660 px.
    content.updateLayout (juce::jmax (240, viewport.getWidth() - scrollBarThickness - 2));
}

LegalDocumentWindow::LegalDocumentWindow (const juce::String& title, const juce::String& text)
    : juce::DocumentWindow (title, juce::Colour (0xff20242c), juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);
    // true resizes the window to the component's 780 by 560; centreWithSize then sets 800 by 600,
    // inside the limits set next.
    setContentOwned (new LegalDocumentComponent (title, text), true);
    setResizable (true, true);
    setResizeLimits (620, 420, 1200, 900);
    centreWithSize (800, 600);
}

LegalSettingsPage::LegalSettingsPage (juce::PropertiesFile* settingsFile,
                                      std::function<void (const juce::String&, const juce::String&)> showDocument)
{
    titleLabel.setText ("Legal", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (20.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    subtitleLabel.setText ("The licence, privacy and third-party notices of this version of Dazod.", juce::dontSendNotification);
    subtitleLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.72f));
    contactLabel.setText (LegalTexts::contact(), juce::dontSendNotification);
    contactLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.72f));
    contactLabel.setFont (juce::Font (13.0f));
    contactLabel.setJustificationType (juce::Justification::topLeft);
    contactLabel.setMinimumHorizontalScale (0.78f);

    // Takes the text as a function, so each document is built only when its button is clicked; an
    // empty showDocument makes the button do nothing.
    const auto opens = [showDocument] (juce::String title, juce::String (*text)())
    {
        return [showDocument, title, text] { if (showDocument != nullptr) showDocument (title, text()); };
    };
    eulaButton.onClick = opens ("Dazod End-User Licence Agreement", &LegalTexts::eula);
    privacyButton.onClick = opens ("Dazod Privacy Policy", &LegalTexts::privacyPolicy);
    diagnosticsButton.onClick = opens ("Optional Beta Diagnostics", &LegalTexts::betaDiagnostics);
    noticesButton.onClick = opens ("Third-Party Notices", &LegalTexts::thirdPartyNotices);

    // Without a settings file the toggle starts off and its clicks are not stored.
    consentToggle.setToggleState (settingsFile != nullptr && settingsFile->getBoolValue (consentKey, false), juce::dontSendNotification);
    consentToggle.onClick = [this, settingsFile]
    {
        if (settingsFile == nullptr)
            return;
        settingsFile->setValue (consentKey, consentToggle.getToggleState());
        // Saved at once, so the choice is on disk without waiting for another settings save.
        settingsFile->saveIfNeeded();
    };

    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &subtitleLabel, &contactLabel, &eulaButton,
                                                             &privacyButton, &diagnosticsButton, &noticesButton, &consentToggle })
        addAndMakeVisible (c);
}

void LegalSettingsPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}

void LegalSettingsPage::resized()
{
    auto area = getLocalBounds().reduced (18);
    const int w = juce::jmax (0, area.getWidth());
    // take drops a gap, then a row, each clamped to the height left, so rows past the bottom come
    // out empty rather than negative.
    const auto take = [&area] (int gap, int height)
    {
        area.removeFromTop (juce::jmin (gap, area.getHeight()));
        return area.removeFromTop (juce::jmin (height, area.getHeight()));
    };
    const auto buttonRow = [w] (juce::Rectangle<int> row, juce::Button& left, juce::Button& right)
    {
        // Each button gets half the width less the 6 px gap, at least 100 px but never more than
        // w: w = 400 gives 197 and 197, w = 150 gives 100 and 44, w = 80 gives 80 and 0.
        const int b = juce::jmin (w, juce::jmax (100, (w - 6) / 2));
        left.setBounds (row.removeFromLeft (b));
        row.removeFromLeft (juce::jmin (w - b, 6));
        right.setBounds (row);
    };

    titleLabel.setBounds (take (0, 28));
    subtitleLabel.setBounds (take (0, 42));
    contactLabel.setBounds (take (6, 142));
    buttonRow (take (6, 32), eulaButton, privacyButton);
    buttonRow (take (6, 32), diagnosticsButton, noticesButton);
    consentToggle.setBounds (take (8, 36));
}
