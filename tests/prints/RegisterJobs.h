#pragma once

#include "prints/RegisterMeasurer.h"
#include "prints/RegisterOptions.h"
#include "store/Dates.h"
#include "support/Fixtures.h"

namespace testing_support {

// A register job over the period from..to ("DD/MM/YYYY"), in a print mode.
inline prints::RegisterJob RegisterJobFor(const char* from, const char* to,
                                          prints::PrintMode mode = prints::PrintMode::PreStamped)
{
    prints::RegisterJob job;
    job.mode = mode;
    job.from = day(from);
    job.to = day(to);
    job.yearText = store::YearText(job.from);
    return job;
}

// A register drawn on A4 landscape with the register measurer's exact figures.
inline prints::ReportDocument GenerateRegister(const prints::ReportGenerator& generate)
{
    static const RegisterMeasurer measurer;
    prints::ReportJob report;
    report.format.orientation = prints::Orientation::Landscape;
    return prints::GenerateDocument(report, measurer, generate);
}

} // namespace testing_support
