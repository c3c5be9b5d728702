// Arbitrary bytes as the cross-sell links "xsell/xsell.xml": read into a
// cross-sell window; a second reading gives the same links.
#include <cstdint>
#include <cstdlib>

#include "platform/AssetNames.h"
#include "ui/XSellWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t kNothing = 0;
    RegisterMemoryFile(TString("xsell/xsell.xml"), size ? data : &kNothing, uint32_t(size));
    TXSellWindow window;
    window.SetupXSell();
    RegisterMemoryFile(TString("xsell/xsell.xml"), nullptr, 0);
    for (int32_t n : {-1, TXSellWindow::kGameCount + 1})
        if (!window.GetLink(n).IsEmpty())
            std::abort();
    // Another reading gives the same links.
    TString links[TXSellWindow::kGameCount + 1];
    for (int32_t n = 0; n <= TXSellWindow::kGameCount; ++n)
        links[n] = window.GetLink(n);
    RegisterMemoryFile(TString("xsell/xsell.xml"), size ? data : &kNothing, uint32_t(size));
    window.SetupXSell();
    RegisterMemoryFile(TString("xsell/xsell.xml"), nullptr, 0);
    for (int32_t n = 0; n <= TXSellWindow::kGameCount; ++n)
        if (!(window.GetLink(n) == links[n]))
            std::abort();
    return 0;
}
