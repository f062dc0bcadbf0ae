#include "app/MainComponent.h"
#include "setlist/MediaImport.h"

bool MainComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isInterestingMediaDrag (files);
}

void MainComponent::showImportMediaChooser (bool addToSet)
{
    mediaFileChooser = std::make_unique<juce::FileChooser> ("Select media files", juce::File(), getMediaChooserPatterns(), true);
    juce::WeakReference<MainComponent> owner (this);
    mediaFileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                       | juce::FileBrowserComponent::canSelectMultipleItems,
                                   [owner, addToSet] (const juce::FileChooser& chooser)
    {
        if (auto* self = owner.get())
            self->importKaraokeZipsToLibrary (chooser.getResults(), addToSet);
    });
}
