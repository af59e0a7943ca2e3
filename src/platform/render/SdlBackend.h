#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/CanvasViewport.h"
#include "platform/render/Color.h"
#include "platform/render/DrawList.h"

namespace halvory {

struct PixelImage;

struct SdlBackendOptions {
    std::string title = "Halvory";
    // Window size in pixels; 0 x 0: 9:16 at 80 % of the display height.
    int width = 0, height = 0;
    bool fullscreen = false;
    // Forces the software renderer (it is chosen anyway under the offscreen and dummy drivers).
    bool software = false;
    // Draws every frame even when nothing changed (benchmarks).
    bool alwaysRedraw = false;
    // On the software renderer, a frame that changes only in a part of the view is drawn
    // only there (the window's surface keeps the rest); off: every changed frame is drawn whole.
    bool partialRedraw = true;
    // A PNG for the window's icon (task bars, window switchers); none when empty or unreadable.
    std::string iconFile = {};
};

// Whether a GL_RENDERER name is a driver that rasterises on the CPU (Mesa's llvmpipe, softpipe).
bool IsCpuRasteriser(std::string_view glRenderer);

struct DisplayResolution {
    int width = 0, height = 0, refreshRate = 0;
    friend bool operator==(const DisplayResolution&, const DisplayResolution&) = default;
};

// The SDL2 window and renderer: draws DrawLists with SDL_RenderGeometry (textures uploaded
// from the TextureStore on first use and again when their version changes), letterboxes the
// canvas, writes screenshots and turns SDL events into Input events. Vsync stays off: the
// frame loop keeps the frame cap. SDL types stay inside. Main thread only (its picture
// decoder's worker thread never touches the renderer).
class SdlBackend {
public:
    SdlBackend();
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // False (logged) when SDL cannot give a window or a renderer.
    bool Open(const SdlBackendOptions& options = {});
    void Close();
    bool IsOpen() const;

    // Clears and draws a frame into the back buffer; keeps a copy for Screenshot. A list that
    // would draw exactly the frame on screen (same vertices, textures at the same versions, same
    // window) is skipped together with its Present: an idle screen costs a comparison.
    // On the software renderer a frame that differs from the last in a small part of the
    // view is drawn only there, to the same pixels a whole frame would give.
    void Render(const DrawList& list);
    void Present();
    // The next frame is drawn whole, even if unchanged.
    void Invalidate();
    std::uint64_t FramesDrawn() const;
    std::uint64_t FramesSkipped() const;
    // Of the frames drawn, those drawn only where they changed.
    std::uint64_t FramesDrawnPartly() const;
    // Bytes of the renderer's copies of picture files (greyed ones included): a picture is
    // uploaded at the size it is shown in the window's pixels, not at its own.
    std::size_t PictureBytes() const;
    // Picture files are decoded on a worker thread and uploaded in a later frame (within a
    // few milliseconds of upload per frame); until then their place stays empty. This waits
    // for every decode asked for and uploads them, so the next frame shows them (screenshots
    // do it themselves).
    void FinishPictureDecodes();
    // Decodes asked for and not yet uploaded.
    std::size_t PendingPictures() const;
    // Colour of the view behind everything; the bars beside it stay black.
    void SetClearColor(Color color) { clear_ = color; }

    enum class ScreenshotSize { Canvas, Window };
    // PNG of the last rendered frame, at 1080 x 1920 or at the window's pixel size.
    bool Screenshot(const std::filesystem::path& path, ScreenshotSize size = ScreenshotSize::Canvas);
    // The window's pixels as they stand (RGBA), nothing drawn again: what the software
    // renderer's surface holds after Present (another renderer's back buffer is undefined then).
    bool ReadShown(PixelImage& out);

    // Moves SDL's pending events into Input (pointer positions in canvas units). F11 also
    // toggles fullscreen; a resize refits the canvas.
    void PumpEvents();

    void SetFullscreen(bool on);
    bool IsFullscreen() const;
    void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }
    // The display's modes, largest first, one per size (its best refresh rate).
    std::vector<DisplayResolution> Resolutions() const;
    // Windowed: the window's size. Fullscreen: switches the display to that mode.
    void SetResolution(int width, int height, bool fullscreen);
    // Render target size in pixels (HiDPI aware).
    int PixelWidth() const;
    int PixelHeight() const;
    const CanvasViewport& Viewport() const { return viewport_; }

    // How many textures are on the renderer side (tests, the on-screen stats).
    std::size_t UploadedTextures() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    CanvasViewport viewport_;
    Color clear_ = Color::Black();
};

}  // namespace halvory
