/*
 * Accepts dragged media and opens the media file chooser; chosen files go to
 * importKaraokeZipsToLibrary, with addToSet passed through unchanged.
 */
#include "app/MainComponent.h"
#include "setlist/MediaImport.h"

bool MainComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isInterestingMediaDrag (files);
}

void MainComponent::showImportMediaChooser (bool addToSet)
{
    // The chooser answers later, so the callback holds a weak reference and drops the results if
    // the screen is gone by then.
    juce::WeakReference<MainComponent> owner (this);
    windows.launchFileChooser (WindowManager::Chooser::media,
                               std::make_unique<juce::FileChooser> ("Select media files", juce::File(), getMediaChooserPatterns(), true),
                               juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::canSelectMultipleItems,
                               [owner, addToSet] (const juce::FileChooser& chooser)
    {
        if (auto* self = owner.get())
            self->services.setlistFiles.importKaraokeZipsToLibrary (chooser.getResults(), addToSet);
    });
}
