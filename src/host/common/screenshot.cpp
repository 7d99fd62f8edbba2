// Screenshots as every host makes them: the file's name, the picture scaled and encoded, and the
// writer that saves them in order on a thread of its own.
#include "host/common/screenshot.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "host/common/png.h"

namespace zk {

std::string screenshot_name(const std::tm& local) {
    char name[64];
    std::snprintf(name, sizeof name, "zun-korba-%04d%02d%02d-%02d%02d%02d.png", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return name;
}

std::vector<std::uint8_t> encode_screenshot(const Picture& picture, int width, int height) {
    if (picture.width <= 0 || width <= 0 || height <= 0) return {};
    Picture shown;
    shown.width = width, shown.height = height;
    shown.argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    SharpScaler().scale(picture, width, height, shown.argb.data(), width);
    return encode_png(shown);
}

ScreenshotWriter::ScreenshotWriter(std::size_t capacity, Save save)
    : capacity_(capacity > 0 ? capacity : 1),
      save_(std::move(save)),
      thread_([this] { run(); }) {}

ScreenshotWriter::~ScreenshotWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();  // the thread leaves once the queue is empty: every accepted shot is written
}

bool ScreenshotWriter::submit(Picture picture, int width, int height, std::string folder, const std::tm& local) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.size() + writing_ >= capacity_) return false;
        queue_.push_back({std::move(picture), width, height, std::move(folder), local});
    }
    wake_.notify_one();
    return true;
}

std::vector<ScreenshotWriter::Report> ScreenshotWriter::take_reports() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(reports_, {});
}

std::size_t ScreenshotWriter::under_way() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size() + writing_;
}

void ScreenshotWriter::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return queue_.empty() && writing_ == 0; });
}

void ScreenshotWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left to write
        Shot shot = std::move(queue_.front());
        queue_.pop_front();
        ++writing_;
        lock.unlock();
        Report report = save_(shot);
        shot = Shot{};  // the picture goes before the next one is taken
        lock.lock();
        --writing_;
        reports_.push_back(std::move(report));
        done_.notify_all();
    }
}

}  // namespace zk
