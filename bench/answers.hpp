#pragma once

#include <string>

// Service answers made up for the benchmarks, shaped like the real ones.
namespace cw::bench {

// A search answer with `hits` hits; 0 fills the answer up to just under the 10 MiB read limit.
std::string search_answer(int hits);
// A release with `tracks` tracks, each with artists and credits, and as many release-level credits.
std::string release_answer(int tracks);
// A page of a collection folder with `items` instances.
std::string collection_page(int items);

}  // namespace cw::bench
