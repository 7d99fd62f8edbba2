// A script's `snap` and `dump` files, written inside one output folder.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/common/script_player.h"
#include "host/headless/out_dir.h"

namespace zk {

// Snapshots are the stored screen's own pixels (graphics 320 x 200 through the palette, the text
// screen 640 x 400, blinking characters visible, no entry cursor); dumps its raw bytes. Files go
// only inside the folder, through a descriptor of it; one that cannot be written is a ScriptError.
class OutDirFiles final : public ScriptPlayer::Files {
public:
    explicit OutDirFiles(std::string out_dir);
    ~OutDirFiles() override;
    void snap(const ScriptCommand& c, const Screen* screen) override;
    void dump(const ScriptCommand& c, const Screen* screen) override;

private:
    void write_out(const ScriptCommand& c, const std::vector<std::uint8_t>& bytes);

    std::string out_dir_;
    std::unique_ptr<OutDir> out_;  // opened at the first file written
};

}  // namespace zk
