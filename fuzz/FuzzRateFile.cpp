// Rate files from the network: the first line read as a rate; a rate read is never negative.
#include "FuzzSupport.h"
#include "currency/RateDownload.h"
#include <QTextStream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzBytes(data, size);
    QTextStream in(&bytes);
    const std::optional<Money> rate = rateFromLine(in.readLine());
    require(!rate || rate->units() >= 0);
    return 0;
}
