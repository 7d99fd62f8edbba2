#pragma once
#include <cstddef>
#include <deque>
#include <string>

namespace zk {

// The PC keyboard buffer: keys typed and not yet taken, oldest first. A PC's holds 15 keys; a key
// typed into a full buffer is lost.
class KeyBuffer {
public:
    static constexpr std::size_t kCapacity = 15;
    bool push(const std::string& key);
    std::string pop();  // empty when none waiting
    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    void clear() { keys_.clear(); }

private:
    std::deque<std::string> keys_;
};

// Key codes the program and hosts name.
namespace keys {
constexpr char kEsc = 27, kEnter = 13, kBackspace = 8, kTab = 9, kSpace = 32;
// PC scan codes of the keys that have no character code.
constexpr int kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77;
constexpr int kScanHome = 71, kScanEnd = 79, kScanPgUp = 73, kScanPgDn = 81, kScanIns = 82, kScanDel = 83;
constexpr int kScanF1 = 59, kScanF10 = 68, kScanF11 = 133, kScanF12 = 134;  // F1..F10 are 59..68
inline std::string extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }
}  // namespace keys

}  // namespace zk
