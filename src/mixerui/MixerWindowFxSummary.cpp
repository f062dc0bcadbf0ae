// The mixer window's FX summary: one row, the window's working song, always on top.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/SmartVocalFxSummaryWindow.h"

void ExternalMixerSetupWindow::showFxSummaryWindow()
{
    if (fxSummaryWindow == nullptr)
    {
        auto providers = makeFxSummaryProviders();
        fxSummaryWindow = std::make_unique<DazodSmartVocalFxSummaryDocumentWindow> (
            1, 0, std::move (providers.caption), std::move (providers.songState), std::move (providers.liveSpace), nullptr);
    }
    fxSummaryWindow->setVisible (true);
    fxSummaryWindow->toFront (true);
}
