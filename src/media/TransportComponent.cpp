/*
 * Builds a bar of buttons, a position slider and a time label that drive the attached video
 * component and follow its position. Every button click goes through buttonClicked, which can only
 * open a file until a video component has been set. Moving the slider seeks to that fraction of
 * the video's duration. positionChanged may be called from any thread and posts the label and
 * slider update to the message thread. The speed steps and the time text come from free functions
 * that keep no state.
 */
#include "media/TransportComponent.h"

#include "media/FFmpegVideoComponent.h"

double fasterVideoSpeed (double current) noexcept
{
    // No ceiling: 1.0 becomes 1.2, and 3.0 becomes 3.2.
    return current + videoSpeedStep;
}

double slowerVideoSpeed (double current) noexcept
{
    // A rate of 0 or below would stop the picture or run it backwards; a speed already under
    // one step is kept, never raised by a press of "-".
    const double slowest = current > 0.0 ? juce::jmin (current, videoSpeedStep) : videoSpeedStep;
    // Worked: 1.0 gives slowest 0.2 and max(0.8, 0.2) = 0.8; 0.2 gives max(0.0, 0.2) = 0.2; 0.1
    // gives max(-0.1, 0.1) = 0.1.
    return juce::jmax (current - videoSpeedStep, slowest);
}

juce::String formatTransportTime (double seconds)
{
    // Negative times show as 00:00, and seconds are cut, not rounded: 125.7 gives minutes 2 and
    // rest 5, so "02:05". %02d only pads, so 6000 seconds shows as "100:00".
    const auto total = juce::jmax (0.0, seconds);
    const int minutes = (int) (total / 60.0);
    const int rest = (int) (total - minutes * 60.0);
    return juce::String::formatted ("%02d:%02d", minutes, rest);
}

TransportComponent::TransportComponent()
{
    setName ("TransportComponent");
    // The slider's value is a fraction of the duration, not seconds; the seek below and
    // positionChanged both scale by the duration.
    positionSlider.setRange (0.0, 1.0);
    positionSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    positionSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    positionLabel.setJustificationType (juce::Justification::centred);

    for (auto* button : { &openButton, &playPauseButton, &normalSpeedButton, &fasterButton, &slowerButton })
    {
        addAndMakeVisible (button);
        // The button's address is captured, so buttonClicked tells the buttons apart by pointer.
        button->onClick = [this, button] { buttonClicked (button); };
    }
    addAndMakeVisible (positionSlider);
    addAndMakeVisible (positionLabel);
    // positionChanged sets the value with dontSendNotification, so only a user's move of the
    // slider reaches this seek.
    positionSlider.onValueChange = [this]
    {
        if (videoComponent != nullptr)
            videoComponent->seek (videoComponent->getDurationSeconds() * positionSlider.getValue());
    };
}

void TransportComponent::buttonClicked (juce::Button* button)
{
    if (button == &openButton)
    {
        openVideoFile();
        return;
    }
    if (videoComponent == nullptr)
        return;

    if (button == &playPauseButton)
    {
        if (! videoComponent->isMediaOpen())
            return;
        if (videoComponent->isPlaying())
            videoComponent->stop();
        else
            videoComponent->play();
        // Lays the bar out again, which also makes every control visible.
        resized();
    }
    else if (button == &normalSpeedButton)
        videoComponent->setPlaybackSpeed (1.0);
    else if (button == &fasterButton)
        videoComponent->setPlaybackSpeed (fasterVideoSpeed (videoComponent->getPlaybackSpeed()));
    else if (button == &slowerButton)
        videoComponent->setPlaybackSpeed (slowerVideoSpeed (videoComponent->getPlaybackSpeed()));
}

void TransportComponent::openVideoFile()
{
    // The chooser is kept as a member because an async dialog needs its FileChooser alive until
    // the callback runs.
    chooser = std::make_unique<juce::FileChooser> ("Open Video File", juce::File(), "*.mp4;*.mov;*.mkv;*.avi", true);
    // The SafePointer becomes null if the bar is deleted while the dialog is open, and the
    // callback checks it.
    juce::Component::SafePointer<TransportComponent> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [self] (const juce::FileChooser& fc)
                          {
                              // A file FFmpeg cannot open leaves the current video as it was.
                              const auto file = fc.getResult();
                              // A cancelled dialog gives an empty File, which fails existsAsFile,
                              // so nothing is loaded.
                              if (self != nullptr && self->videoComponent != nullptr && file.existsAsFile())
                                  self->videoComponent->load (file);
                          });
}

void TransportComponent::positionChanged (double seconds)
{
    juce::Component::SafePointer<TransportComponent> self (this);
    // seconds is captured by value, so the posted update shows the position as it was when
    // reported.
    juce::MessageManager::callAsync ([self, seconds]
    {
        if (self == nullptr)
            return;
        self->positionLabel.setText (formatTransportTime (seconds), juce::dontSendNotification);
        if (self->videoComponent != nullptr)
        {
            const auto duration = self->videoComponent->getDurationSeconds();
            // A duration of 0 (nothing open) would divide by zero, so the slider is left as it is.
            if (duration > 0.0)
                self->positionSlider.setValue (seconds / duration, juce::dontSendNotification);
        }
    });
}

void TransportComponent::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::grey.darker (1.0f), 0.0f, 0.0f,
                                             juce::Colours::grey.darker (20.0f), (float) getWidth(), 0.0f, false));
    g.fillAll();
}

void TransportComponent::resized()
{
    auto area = getLocalBounds().reduced (5);
    // A bar narrower than 10 pixels could leave a negative size after reduced(5); it is clamped to
    // 0 so every width below is 0 or more.
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
    // Takes a 5-pixel gap, then up to `width`. Worked: with 200 pixels, Open leaves 115,
    // Play/Pause leaves 30, "-" gets 25, and the last two buttons get 0 width.
    const auto fromLeft = [&area] (juce::Component& c, int width)
    {
        area.removeFromLeft (juce::jmin (5, area.getWidth()));
        c.setBounds (area.removeFromLeft (juce::jmin (width, area.getWidth())));
        c.setVisible (true);
    };
    fromLeft (openButton, 80);
    fromLeft (playPauseButton, 80);
    fromLeft (slowerButton, 40);
    fromLeft (normalSpeedButton, 80);
    fromLeft (fasterButton, 40);

    // From the right: a gap, the label of up to 80 pixels, a gap; the slider gets what is left.
    area.removeFromRight (juce::jmin (5, area.getWidth()));
    positionLabel.setBounds (area.removeFromRight (juce::jmin (80, area.getWidth())));
    area.removeFromRight (juce::jmin (5, area.getWidth()));
    positionSlider.setBounds (area);
}
