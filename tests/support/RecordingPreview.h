#pragma once

#include "prints/ReportOutput.h"

#include <functional>
#include <vector>

namespace testing_support {

// Keeps every document a report asked to preview; shows nothing and returns at once.
class RecordingPreview final : public prints::ReportPreview {
public:
    void show(const prints::ReportDocument& document) override
    {
        shown.push_back(document);
        if (onShow)
            onShow(document);
    }

    std::vector<prints::ReportDocument> shown;
    std::function<void(const prints::ReportDocument&)> onShow;
};

} // namespace testing_support
