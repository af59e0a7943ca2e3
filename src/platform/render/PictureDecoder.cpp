/*
 * Decodes picture files to RGBA pixels on one worker thread. Submit queues a job, Work takes jobs
 * in order and hands them to Run, and TakeFinished passes the results back to the caller. The
 * mutex guards the queue, the finished list, the busy count and the stop flag, and is released
 * while a picture is decoded. A job that fails still produces a result, carrying its ticket and an
 * error text.
 */
#include "platform/render/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>

namespace halvory {
namespace {

// A PNG claiming an absurd size is refused before any decoder allocates for it.
bool SizeRefused(const std::filesystem::path& path, std::string* error) {
    std::uint32_t w = 0, h = 0;
    // A file without a readable PNG header is not refused here; DecodeFile checks the size again
    // once the picture is loaded.
    if (!PictureDecoder::PngHeaderSize(path, &w, &h))
        return false;
    if (w != 0 && h != 0 && w <= PictureDecoder::kMaxSide && h <= PictureDecoder::kMaxSide)
        return false;
    *error = "unsupported size " + std::to_string(w) + " x " + std::to_string(h);
    return true;
}

}  // namespace

bool PictureDecoder::PngHeaderSize(const std::filesystem::path& path, std::uint32_t* width,
                                   std::uint32_t* height) {
    std::ifstream in(path, std::ios::binary);
    // The 24 bytes hold the signature (0-7), the first chunk's length (8-11) and type (12-15),
    // then width (16-19) and height (20-23). A shorter file fails the read.
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size()))
        return false;
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(head.data(), kSignature, 8) != 0 || std::memcmp(head.data() + 12, "IHDR", 4) != 0)
        return false;
    // The bytes 00 00 04 00 give 4 << 8 = 1024, whatever the byte order of the machine.
    const auto bigEndian = [](const unsigned char* p) {
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    };
    *width = bigEndian(head.data() + 16);
    *height = bigEndian(head.data() + 20);
    return true;
}

PictureDecoder::PictureDecoder() {
    // Started here, on the main thread, so the worker's first decode does not race another
    // thread's lazy start of the PNG loader.
    IMG_Init(IMG_INIT_PNG);
    worker_ = SDL_CreateThread(
        [](void* self) {
            static_cast<PictureDecoder*>(self)->Work();
            return 0;
        },
        "picture decoder", this);
}

PictureDecoder::~PictureDecoder() {
    if (!worker_)
        return;
    {
        // Setting the flag under the mutex keeps the worker from missing it between testing its
        // wait condition and falling asleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The worker uses this object's members, so it must end before they are destroyed. A decode in
    // progress is finished first; jobs still queued are dropped.
    SDL_WaitThread(worker_, nullptr);
}

void PictureDecoder::Submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

std::vector<PictureDecoder::Result> PictureDecoder::TakeFinished(std::size_t max) {
    std::vector<Result> out;
    std::lock_guard lock(mutex_);
    if (finished_.empty() || max == 0)
        return out;
    if (finished_.size() <= max) {
        out.swap(finished_);
        return out;
    }
    // The oldest results leave first: with five finished and `max` 2, the first two are returned
    // and three stay for the next call.
    out.assign(std::make_move_iterator(finished_.begin()), std::make_move_iterator(finished_.begin() + max));
    finished_.erase(finished_.begin(), finished_.begin() + max);
    return out;
}

std::size_t PictureDecoder::Pending() const {
    std::lock_guard lock(mutex_);
    // Counts jobs waiting or being decoded, but not finished results that nobody has taken yet.
    return queue_.size() + busy_;
}

void PictureDecoder::WaitIdle() {
    std::unique_lock lock(mutex_);
    // Without a worker the queue would never drain, so a missing thread ends the wait at once.
    idle_.wait(lock, [this] { return !worker_ || stop_ || (queue_.empty() && busy_ == 0); });
}

void PictureDecoder::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_)
            break;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // Raised under the same lock as the pop, so Pending and WaitIdle cannot see the job in
        // neither place.
        ++busy_;
        lock.unlock();
        Result result = Run(job);
        lock.lock();
        // The result is stored and the busy count lowered under one lock, so whoever wakes from
        // WaitIdle finds the result in the finished list.
        finished_.push_back(std::move(result));
        --busy_;
        if (queue_.empty() && busy_ == 0)
            idle_.notify_all();
    }
    // Nobody waits for dropped jobs.
    queue_.clear();
    idle_.notify_all();
}

PictureDecoder::Result PictureDecoder::Run(const Job& job) {
    Result result;
    result.ticket = job.ticket;
    PixelImage full;
    if (!DecodeFile(job.path, &full, &result.error))
        return result;
    result.image = job.shift > 0 ? Reduce(full, job.shift) : std::move(full);
    if (job.grey)
        Grey(result.image);
    // Tested on the final pixels because shrinking can round alpha up: 255, 255, 255 and 254
    // average to (1019 + 2) / 4 = 255.
    result.opaque = Opaque(result.image);
    result.ok = true;
    return result;
}

bool PictureDecoder::DecodeFile(const std::filesystem::path& path, PixelImage* out, std::string* error) {
    if (SizeRefused(path, error))
        return false;
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (!loaded) {
        *error = IMG_GetError();
        return false;
    }
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > PictureDecoder::kMaxSide ||
        loaded->h > PictureDecoder::kMaxSide) {
        SDL_FreeSurface(loaded);
        *error = "unsupported size";
        return false;
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on any machine, which the pixel loops
    // below rely on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        *error = SDL_GetError();
        return false;
    }
    out->width = rgba->w;
    out->height = rgba->h;
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
    out->rgba.resize(row * rgba->h);
    SDL_LockSurface(rgba);
    // Copied row by row because the surface's pitch may be larger than width * 4, while the output
    // has no padding.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out->rgba.data() + row * y,
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch, row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

// Halves the picture up to `shift` times and stops early once a side is down to one pixel. An odd
// last row or column is dropped: 7 x 5 becomes 3 x 2, then 1 x 1, even if `shift` is 3.
PixelImage PictureDecoder::Reduce(const PixelImage& image, int shift) {
    PixelImage out = image;
    for (int s = 0; s < shift && out.width >= 2 && out.height >= 2; ++s) {
        PixelImage half;
        half.width = out.width / 2;
        half.height = out.height / 2;
        half.rgba.resize(static_cast<std::size_t>(half.width) * half.height * 4);
        for (int y = 0; y < half.height; ++y) {
            for (int x = 0; x < half.width; ++x) {
                unsigned sum[4] = {0, 0, 0, 0};
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        const std::uint8_t* p =
                            &out.rgba[(static_cast<std::size_t>(2 * y + dy) * out.width + 2 * x + dx) * 4];
                        // Colours are weighted by alpha so transparent pixels don't tint the
                        // edges. One opaque red pixel among three clear ones stays red 255, with
                        // alpha (255 + 2) / 4 = 64.
                        for (int c = 0; c < 3; ++c)
                            sum[c] += p[c] * p[3];
                        sum[3] += p[3];
                    }
                }
                std::uint8_t* q = &half.rgba[(static_cast<std::size_t>(y) * half.width + x) * 4];
                for (int c = 0; c < 3; ++c)
                    q[c] = static_cast<std::uint8_t>(sum[3] ? (sum[c] + sum[3] / 2) / sum[3] : 0);
                q[3] = static_cast<std::uint8_t>((sum[3] + 2) / 4);
            }
        }
        out = std::move(half);
    }
    return out;
}

void PictureDecoder::Grey(PixelImage& image) {
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const std::uint8_t* p = &image.rgba[i];
        // The weights add up to 1, so the result fits a byte; pure green gives 149.685, rounded to
        // 150. Alpha is left as it was.
        const auto luma = static_cast<std::uint8_t>(std::lround(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]));
        image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = luma;
    }
}

// Stops at the first pixel whose alpha is below 255. An image without pixels counts as opaque.
bool PictureDecoder::Opaque(const PixelImage& image) {
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255)
            return false;
    return true;
}

}  // namespace halvory
