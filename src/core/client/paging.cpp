/*
 * Reads the pagination object of list answers, decides whether another page follows, adds the page
 * parameter for later pages and recognizes errors caused by a 429 refusal.
 */
#include "core/client/paging.hpp"

namespace cw {

std::optional<Pagination> pagination_from_answer(const Json& answer) {
    JsonRef member = json_member(answer, "pagination");
    // A missing or non-object member gives no pagination at all, not a zeroed one.
    if (member == nullptr || !member->is_object()) {
        return std::nullopt;
    }
    return Pagination{
        .page = json_integer(json_member(member, "page")),
        .pages = json_integer(json_member(member, "pages")),
        .per_page = json_integer(json_member(member, "per_page")),
        .items = json_integer(json_member(member, "items")),
        .next_url = json_text(json_member(json_member(member, "urls"), "next")),
    };
}

bool has_more_pages(const std::optional<Pagination>& pagination) {
    // A page below 1 counts as unknown: page 2 of 3 has more, page 3 of 3 does not.
    return pagination && pagination->page >= 1 && pagination->page < pagination->pages;
}

void add_page_param(QueryParams& params, std::int64_t page) {
    // Page 1 or lower adds nothing.
    if (page > 1) {
        params["page"] = std::to_string(page);
    }
}

bool is_rate_limited(const Error& error) {
    // The transport puts a refused answer's status in the cause of the send failure.
    const Error* refused = error.find(ErrorKind::HttpStatus);
    // The status comes from the HttpStatus error found in the chain, not from the outermost
    // wrapper.
    return refused != nullptr && refused->status() == 429;
}

}  // namespace cw
