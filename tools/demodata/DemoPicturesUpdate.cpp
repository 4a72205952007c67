// The demo pictures of the update window: the window "Update" with an empty trough where
// the bar runs, and the bar "Updateon" that the download reveals from the left.
#include "tools/demodata/DemoPictures.h"

#include <cstddef>
#include <vector>

void AddUpdatePictures(std::vector<DemoPicture>& pictures) {
    DemoPicture window = DemoFramedPanel("update.r32", 320, 110, 10, DemoRgb(120, 150, 200), DemoRgb(40, 60, 110),
                                         DemoRgb(20, 30, 60), false);
    // The trough under the bar (Barwindow: top 64, left 20), one pixel wider on each side.
    for (int y = 63; y < 81; ++y)
        for (int x = 19; x < 301; ++x)
            window.pixels[std::size_t(y) * 320 + x] = (y == 63 || y == 80 || x == 19 || x == 300)
                                                          ? DemoRgb(90, 120, 170)
                                                          : DemoRgb(250, 250, 252);
    pictures.push_back(window);
    DemoPicture bar = DemoFramedPanel("updateon.r32", 280, 16, 3, DemoRgb(30, 110, 40), DemoRgb(120, 210, 110),
                                      DemoRgb(40, 150, 60), false);
    pictures.push_back(bar);
}
