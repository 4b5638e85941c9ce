#pragma once
// How the connection fills a Result: the rows of the server's answers are
// copied, as they arrive, into one compact store (each cell's text and a 0
// byte, one after the other), so that the answers themselves can go at once.
#include <memory>

#include "platform/data/connection.h"

struct pg_result;

namespace vx::data::detail {

class ResultBuilder {
public:
    ResultBuilder();
    ~ResultBuilder();
    ResultBuilder(const ResultBuilder&) = delete;
    ResultBuilder& operator=(const ResultBuilder&) = delete;

    // The rows of an answer (one row of single-row mode, or all of them).
    void addRows(const pg_result* answer);
    // The answer that ends a request: its columns and its count of rows affected.
    void finish(const pg_result* answer);
    Result take();

private:
    std::shared_ptr<Result::Data> d_;
};

}  // namespace vx::data::detail
