p='/work/wt-panels/tests/app/MainScreenScreenshotTest.cpp'
s=open(p).read()
old=s[s.index("// Visible children with a size; the drop hint"):s.index("TEST_F (MainScreenScreenshot, FiveSongSetlistOnePlaying)")]
new='''// Visible children with a size, and inside the panels their visible children; the drop
// hint deliberately lies over the list, and a panel holds its own controls.
void collectShown (juce::Component& parent, const std::vector<juce::Component*>& panels, juce::Array<juce::Component*>& shown)
{
    for (auto* child : parent.getChildren())
        if (child->isVisible() && ! child->getBounds().isEmpty())
        {
            shown.add (child);
            if (std::find (panels.begin(), panels.end(), child) != panels.end())
                collectShown (*child, panels, shown);
        }
}

void expectNoOverlapsAndNothingOutside (juce::Component& main, MainScreenTestAccess& access, const juce::String& what)
{
    juce::Array<juce::Component*> shown;
    collectShown (main, access.panels(), shown);
    const auto onScreen = [&main] (juce::Component* c) { return main.getLocalArea (c->getParentComponent(), c->getBounds()); };

    for (int i = 0; i < shown.size(); ++i)
    {
        EXPECT_TRUE (main.getLocalBounds().contains (onScreen (shown[i])))
            << what << ": " << shown[i]->getName() << " at " << onScreen (shown[i]).toString();

        for (int j = i + 1; j < shown.size(); ++j)
        {
            const bool hintOverList = (shown[i] == access.dropHint() && shown[j] == access.list())
                                   || (shown[j] == access.dropHint() && shown[i] == access.list());
            const bool panelAndItsControl = shown[i]->isParentOf (shown[j]) || shown[j]->isParentOf (shown[i]);
            if (! hintOverList && ! panelAndItsControl)
                EXPECT_FALSE (onScreen (shown[i]).intersects (onScreen (shown[j])))
                    << what << ": " << shown[i]->getName() << " " << onScreen (shown[i]).toString()
                    << " overlaps " << shown[j]->getName() << " " << onScreen (shown[j]).toString();
        }
    }
}

'''
s=s.replace(old,new)
open(p,'w').write(s)
