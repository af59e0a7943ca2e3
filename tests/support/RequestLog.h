#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace halvory::test {

// The requests a stand-in site was sent, in order, as its tests read them back: written on the
// server's thread, read on the test's. `Request` is the stand-in's own record with a `path`.
template <class Request>
class RequestLog {
public:
    void Add(Request request) {
        std::lock_guard guard(lock_);
        requests_.push_back(std::move(request));
    }
    // Those whose path starts with `pathPrefix`.
    std::vector<Request> Matching(const std::string& pathPrefix) const {
        std::lock_guard guard(lock_);
        std::vector<Request> out;
        for (const Request& r : requests_) {
            if (r.path.rfind(pathPrefix, 0) == 0)
                out.push_back(r);
        }
        return out;
    }
    int Count(const std::string& pathPrefix) const { return static_cast<int>(Matching(pathPrefix).size()); }

private:
    mutable std::mutex lock_;
    std::vector<Request> requests_;
};

}  // namespace halvory::test
