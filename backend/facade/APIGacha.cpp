/*
 * Maps banner lists, details and draws onto SignedInFetch calls and returns their tasks as they
 * are. The first draw takes two requests, the draw and its confirmation, each posting the id it is
 * given. Nothing here links the two, so the caller has to make the second.
 */
#include "backend/facade/APIGacha.h"

#include "backend/facade/SignedInFetch.h"
#include "platform/http/Url.h"

namespace Quillmoor::APIs {

using detail::SignedInFetch;

loom::Task<Nullable<std::vector<APIGachaData>>> APIGacha::FetchGachaList() {
    return SignedInFetch<std::vector<APIGachaData>>("/gacha", "GET");
}

loom::Task<Nullable<APIGachaData>> APIGacha::FetchGachaDetails(std::string id) {
    return SignedInFetch<APIGachaData>("/gacha/detail/" + loom::http::EncodePathSegment(id), "GET", "",
                                       "/gacha/detail/{id}");
}

// Only two counts can be sent: true posts a drawCount of 10, false posts 1.
loom::Task<Nullable<APIGachaResultData>> APIGacha::FetchGachaDraw(std::string id, bool is10Draw) {
    return SignedInFetch<APIGachaResultData>("/gacha/draw", "POST",
                                             ToJson(Json{{"id", id}, {"drawCount", is10Draw ? 10 : 1}}));
}

loom::Task<Nullable<APIGachaData::Item>> APIGacha::FetchFirstGachaDraw(std::string id) {
    return SignedInFetch<APIGachaData::Item>("/gacha/draw/first", "POST", ToJson(Json{{"id", id}}));
}

loom::Task<Nullable<ConfirmFirstGachaResult>> APIGacha::FetchConfirmFirstGachaDraw(std::string id) {
    return SignedInFetch<ConfirmFirstGachaResult>("/gacha/draw/first/confirm", "POST",
                                                  ToJson(Json{{"id", id}}));
}

}  // namespace Quillmoor::APIs
