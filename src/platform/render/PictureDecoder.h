#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/render/TextureStore.h"

struct SDL_Thread;

namespace halvory {

// Decodes picture files beside the frame loop: one worker thread reads, decodes, halves and
// greys a picture into the pixels a renderer uploads; the main thread hands jobs in and takes
// the finished ones during its frame. The worker touches nothing but the job it holds (no
// store, no log, no renderer), so the main thread is never held up by it.
class PictureDecoder {
public:
    struct Job {
        std::uint64_t ticket = 0;
        std::filesystem::path path;
        int shift = 0;  // halvings of the picture's own size
        bool grey = false;
    };
    struct Result {
        std::uint64_t ticket = 0;
        bool ok = false;
        std::string error;  // why not, when !ok
        PixelImage image;   // RGBA, already halved and greyed
        bool opaque = false;
    };

    PictureDecoder();
    // Stops the worker: a job under way finishes, queued ones are dropped.
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // False (the caller decodes itself) when the worker could not be started.
    bool Running() const { return worker_ != nullptr; }
    void Submit(Job job);
    // Finished jobs in the order they finished; at most `max` of them.
    std::vector<Result> TakeFinished(std::size_t max = SIZE_MAX);
    // Jobs queued or under way (finished ones not yet taken do not count).
    std::size_t Pending() const;
    // Blocks until every submitted job has finished (screenshots wait for the pictures).
    void WaitIdle();

    // The work of one job, on the calling thread.
    static Result Run(const Job& job);
    // A picture file as RGBA; false with `error` set when it cannot be read or is too big.
    static bool DecodeFile(const std::filesystem::path& path, PixelImage* out, std::string* error);
    // Halved `shift` times, each pixel the mean of its 2 x 2 (colours weighted by alpha, so
    // clear pixels do not darken the edges).
    static PixelImage Reduce(const PixelImage& image, int shift);
    // Luma of each pixel, alpha kept.
    static void Grey(PixelImage& image);
    static bool Opaque(const PixelImage& image);

    // Larger pictures are refused rather than decoded: a hostile or broken file must not
    // take gigabytes. The biggest picture of the game is a few thousand pixels a side.
    static constexpr int kMaxSide = 16384;
    // The width and height a PNG file's header claims (read without decoding); false when
    // the file is not a PNG read that way.
    static bool PngHeaderSize(const std::filesystem::path& path, std::uint32_t* width, std::uint32_t* height);

private:
    void Work();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::vector<Result> finished_;
    std::size_t busy_ = 0;  // jobs taken by the worker and not yet finished
    bool stop_ = false;
    // An SDL thread rather than a std::thread: SDL frees what it keeps per thread (its error
    // text) only for its own threads.
    SDL_Thread* worker_ = nullptr;
};

}  // namespace halvory
