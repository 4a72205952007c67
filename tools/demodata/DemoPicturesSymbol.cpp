// The demo pictures of the symbol chooser.
#include "tools/demodata/DemoPictures.h"

void AddSymbolPictures(std::vector<DemoPicture>& pictures) {
    // The chooser's window: a narrow framed panel that holds the one-column list of
    // symbols and its scroll bar ([Charselect] List in settings.ini).
    pictures.push_back(
        DemoFramedPanel("symbol.r32", 64, 176, 6, DemoRgb(200, 170, 80), DemoRgb(40, 60, 110), DemoRgb(20, 30, 60), false));
}
