#include "judge.h"

namespace pass {
namespace {

class function_judge final : public judge {
  public:
    explicit function_judge(std::shared_ptr<const describer> describe)
        : describe_(std::move(describe)) {}
    magic_view describe(std::span<const std::uint8_t> bytes) override {
        return (*describe_)(bytes);
    }

  private:
    std::shared_ptr<const describer> describe_;
};

} // namespace

judge_factory judge_of(describer describe) {
    auto shared = std::make_shared<const describer>(std::move(describe));
    return [shared] { return std::make_unique<function_judge>(shared); };
}

} // namespace pass
