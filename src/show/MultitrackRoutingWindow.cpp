/*
 * Builds one label and output combo box per stem of the song found by identity at construction,
 * using planRoutingOutputs for each box. Each choice is stored through routeSongStem, which finds
 * the song again and checks the stem's file before writing. The stem files captured here guard
 * against the song's stem list having changed meanwhile. The document window owns this content,
 * only hides itself on close, and leaves deletion to onClose.
 */
#include "show/MultitrackRoutingWindow.h"

MultitrackRoutingWindow::MultitrackRoutingWindow (SetlistModel& setlistToEdit, juce::uint64 song,
                                                  const DeviceOutputs& deviceOutputs, std::function<void (int)> edited)
    : setlist (setlistToEdit), songIdentity (song), outputs (deviceOutputs), onEdited (std::move (edited))
{
    juce::Array<StemInfo> stems;
    // If the song is not found, stems stays empty, so the window has no rows and heightFor(0)
    // gives 50 px.
    if (const int row = findSongRow (setlist.getItems(), songIdentity); row >= 0)
        stems = setlist.getItems().getReference (row).stems;

    for (int i = 0; i < stems.size(); ++i)
    {
        const auto& stem = stems.getReference (i);
        stemFiles.add (stem.path);

        auto* label = trackLabels.add (new juce::Label ({}, routingStemLabel (stem, i)));
        auto* box = outputBoxes.add (new juce::ComboBox());
        const auto plan = planRoutingOutputs (outputs, stem.outputChannel);
        for (const auto& item : plan.items)
            box->addItem (item.text, item.id);
        box->setSelectedId (plan.selectedId, juce::dontSendNotification);
        box->setEnabled (plan.enabled);
        // The index is captured by value, and the song itself is resolved again by identity at
        // each choice.
        box->onChange = [this, i] { outputChosen (i); };

        addAndMakeVisible (label);
        addAndMakeVisible (box);
    }

    setSize (width, heightFor (stems.size()));
}

void MultitrackRoutingWindow::outputChosen (int stemIndex)
{
    const auto output = routingOutputForChoice (outputs, outputBoxes[stemIndex]->getSelectedId());
    // The "No audio device" item, or id 0 when nothing is selected, gives no output, so nothing is
    // stored.
    if (! output.has_value())
        return;

    const int row = routeSongStem (setlist, songIdentity, stemIndex, stemFiles[stemIndex], *output);
    // routeSongStem returns -1 when the song is gone, when the index or file no longer match, or
    // when the output is unchanged, so onEdited fires only for stored edits.
    if (row >= 0 && onEdited != nullptr)
        onEdited (row);
}

void MultitrackRoutingWindow::resized()
{
    for (int i = 0; i < trackLabels.size(); ++i)
    {
        // Rows sit 40 px apart starting at y 20, matching heightFor: three stems give a 170 px
        // window whose last row ends at 124.
        trackLabels[i]->setBounds (10, 20 + 40 * i, 200, 24);
        outputBoxes[i]->setBounds (220, 20 + 40 * i, 260, 24);
    }
}

MultitrackRoutingDocumentWindow::MultitrackRoutingDocumentWindow (std::unique_ptr<MultitrackRoutingWindow> content)
    : juce::DocumentWindow ("Multitrack Routing", juce::Colour (0xff555555),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::maximiseButton
                                | juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    // The size is read before release() empties the unique_ptr.
    const int w = content->getWidth(), h = content->getHeight();
    setContentOwned (content.release(), true);
    centreWithSize (w, h);
}

void MultitrackRoutingDocumentWindow::closeButtonPressed()
{
    // The window hides rather than deleting itself inside its own callback; the owner deletes it
    // through onClose.
    setVisible (false);
    if (onClose != nullptr)
        onClose();
}
