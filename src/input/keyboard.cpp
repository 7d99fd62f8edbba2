/*
 * Keys queue first in, first out; a full queue refuses more.
 */
#include "input/keyboard.h"

namespace zk {

bool KeyBuffer::push(const std::string& key) {
    // An empty key would look like pop() finding nothing.
    if (key.empty() || keys_.size() >= kCapacity) return false;
    keys_.push_back(key);
    return true;
}

std::string KeyBuffer::pop() {
    if (keys_.empty()) return {};
    // Moved out before pop_front() destroys it.
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

}  // namespace zk
