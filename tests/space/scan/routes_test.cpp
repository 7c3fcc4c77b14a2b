#include "space/scan/routes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using scan::Route;

struct File {
    std::string path;
    std::string text;
};

std::vector<Route> routes_of(const std::vector<File>& files) {
    std::vector<scan::RouteSource> sources;
    for (const File& file : files) sources.push_back({file.path, file.text});
    return scan::extract_api_routes(sources);
}

// "METHOD path file:line" per route, which reads well in a failure.
std::vector<std::string> shown(const std::vector<Route>& routes) {
    std::vector<std::string> out;
    for (const Route& r : routes) out.push_back(r.method + " " + r.path + " " + r.file + ":" + std::to_string(r.line));
    return out;
}

struct Case {
    const char* what;
    std::vector<File> files;
    std::vector<std::string> routes;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(shown(routes_of(c.files)), c.routes) << c.what;
}

TEST(ApiRoutes, python_decorators_take_the_prefix_their_router_was_made_with) {
    check({
        {"prefix and empty literal",
         {{"api/users.py", "router = APIRouter(prefix=\"/users\")\n\n@router.get(\"\")\ndef all(): ...\n"}},
         {"GET /users api/users.py:3"}},
        {"no recorded prefix for the receiver",
         {{"api/users.py", "router = APIRouter(prefix=\"/users\")\n@app.get(\"\")\n"}},
         {"GET / api/users.py:2"}},
        {"trailing slash of the prefix dropped",
         {{"items.py", "items = APIRouter(tags=['x'], prefix = '/items/')\n@items.put(\"/{id}\")\n"}},
         {"PUT /items/{id} items.py:2"}},
        {"Flask blueprint url_prefix",
         {{"shop.py", "bp = Blueprint('shop', __name__, url_prefix='/shop')\n  @bp.route('/cart')\n"}},
         {"GET /shop/cart shop.py:2"}},
        {"methods list with both cases",
         {{"a.py", "@app.route(\"/x\", methods=[\"post\", 'PUT'])\n"}},
         {"POST /x a.py:1", "PUT /x a.py:1"}},
        {"an empty methods list",
         {{"a.py", "@app.route(\"/x\", methods=[])\n"}},
         {"GET /x a.py:1"}},
        {"GET and POST on one api_route",
         {{"a.py", "@api.api_route('/both', methods=['GET', 'POST'])\n"}},
         {"GET /both a.py:1", "POST /both a.py:1"}},
        {"a literal without a leading slash", {{"a.py", "@app.get(\"health\")\n"}}, {}},
        {"an unknown decorator name", {{"a.py", "@app.fetch(\"/x\")\n@app.Get(\"/y\")\n@pytest.mark(\"/z\")\n"}}, {}},
        {"a line without a dot", {{"a.py", "@decorator(\"/x\")\n"}}, {}},
        {"a CRLF file", {{"a.py", "x = 1\r\n@app.delete('/d')\r\n"}}, {"DELETE /d a.py:2"}},
        {"a line trimmed of any white space", {{"a.py", "\xC2\xA0\t@app.head('/h')\n"}}, {"HEAD /h a.py:1"}},
    });
}

TEST(ApiRoutes, django_url_lists_give_any_method) {
    check({
        {"re_path anchors removed", {{"app/urls.py", "    re_path(r'^api/items/$', views.items),\n"}},
         {"ANY /api/items/ app/urls.py:1"}},
        {"path with converter", {{"urls.py", "path('users/<int:id>/', views.user),\n"}},
         {"ANY /users/<int:id>/ urls.py:1"}},
        {"an empty path", {{"urls.py", "urlpatterns = [\n    path(\"\", views.home),\n]\n"}}, {"ANY / urls.py:2"}},
        {"include( on the line", {{"urls.py", "path('api/', include('api.urls')),\n"}}, {}},
        {"path( after a letter", {{"urls.py", "xpath('a/', v),\n"}}, {}},
        {"a comment", {{"urls.py", "  # path('old/', v),\n"}}, {}},
        {"not urls.py: the decorator rules", {{"myurls.py", "path('a/', v)\n"}}, {}},
    });
}

TEST(ApiRoutes, rust_attributes_and_router_calls) {
    check({
        {"attribute name upper-cased", {{"src/main.rs", "#[Get(\"/items\")]\nasync fn items() {}\n"}},
         {"GET /items src/main.rs:1"}},
        {"attribute with an empty literal", {{"a.rs", "  #[post(\"\")]\n"}}, {"POST  a.rs:1"}},
        {"not a method", {{"a.rs", "#[derive(Debug)]\n#[get \"/x\"]\n"}}, {}},
        {"get( then .post(", {{"a.rs", "let app = Router::new()\n    .route(\"/a\", get(list).post(make));\n"}},
         {"GET /a a.rs:2", "POST /a a.rs:2"}},
        {"any(", {{"a.rs", ".route(\"/a\", any(all))"}}, {"ANY /a a.rs:1"}},
        {"forget( is not get(", {{"a.rs", ".route(\"/a\", forget(x))"}}, {}},
        {"nested calls are inside the arguments",
         {{"a.rs", ".route(\"/a\", on(x(y)).delete(z))\n.route(\"/b\", get(b))"}},
         {"DELETE /a a.rs:1", "GET /b a.rs:2"}},
        {"a path without a slash", {{"a.rs", ".route(\"a\", get(x))"}}, {}},
    });
}

TEST(ApiRoutes, file_routes_of_sveltekit_and_next) {
    check({
        {"groups and handlers",
         {{"src/routes/api/(admin)/users/+server.ts",
           "import x from 'y';\nexport const GET = () => {};\nexport async function POST() {}\nexport const helper = 1;\n"}},
         {"GET /api/users src/routes/api/(admin)/users/+server.ts:2",
          "POST /api/users src/routes/api/(admin)/users/+server.ts:3"}},
        {"fallback and a parallel slot",
         {{"routes/@modal/x/+server.js", "export function fallback() {}\n"}},
         {"ANY /x routes/@modal/x/+server.js:1"}},
        {"the app router's root", {{"app/route.ts", "export function GET() {}\n"}}, {"GET / app/route.ts:1"}},
        {"nearest folder named app",
         {{"app/web/app/items/route.ts", "export let DELETE = 1\n"}},
         {"DELETE /items app/web/app/items/route.ts:1"}},
        {"a route file without exports", {{"app/a/route.ts", "const GET = 1;\n"}}, {}},
        {"a route file outside app falls to the method calls",
         {{"lib/route.ts", "router.get('/r', h)\n"}},
         {"GET /r lib/route.ts:1"}},
        {"pages api index and parameter",
         {{"pages/api/users/index.ts", "export default function h() {}\n"},
          {"pages/api/users/[id].ts", "import a from 'b';\n\nexport default h;\n"}},
         {"ANY /api/users pages/api/users/index.ts:1", "ANY /api/users/[id] pages/api/users/[id].ts:3"}},
        {"pages route without export default", {{"src/pages/api/ping.js", "module.exports = h\n"}},
         {"ANY /api/ping src/pages/api/ping.js:1"}},
        {"an underscore stem uses the method calls",
         {{"pages/api/_middleware.ts", "export default 1;\napp.use(x);\napp.get('/mw', h);\n"}},
         {"GET /mw pages/api/_middleware.ts:3"}},
    });
}

TEST(ApiRoutes, method_calls_on_the_receivers_of_web_frameworks) {
    check({
        {"accepted receivers",
         {{"server.js",
           "app.get('/a')\nApp.post(\"/b\")\nmyApp.put(`/c`)\napiRouter.patch('/d')\nuserRoutes.delete('/e')\n"
           "Router.options('/f')\nserver.head('/g')\nr.get('/h')\nfastify.get('/i')\n"}},
         {"GET /a server.js:1", "POST /b server.js:2", "PUT /c server.js:3", "PATCH /d server.js:4",
          "DELETE /e server.js:5", "OPTIONS /f server.js:6", "HEAD /g server.js:7", "GET /h server.js:8",
          "GET /i server.js:9"}},
        {"refused receivers", {{"x.ts", "express.get('/a')\nr2.get('/b')\nx.get('/c')\nmap.get('/d')\n"}}, {}},
        {"all with a star", {{"x.mjs", "app.all('*', h)\n"}}, {"ANY * x.mjs:1"}},
        {"a literal that is no path", {{"x.ts", "app.get('health')\napp.get('')\napp.get(name)\n"}}, {}},
        {"letters of any script in the receiver; a broken byte ends it",
         {{"u.ts", "caf\xC3\xA9" "App.get('/y')\n\xFF" "app.get('/x')\nx\xC3\xA9r.get('/no')\n"}},
         {"GET /x u.ts:2", "GET /y u.ts:1"}},
        {"capital TS is not read", {{"x.TS", "app.get('/a')\n"}}, {}},
        {"other files are not read", {{"x.go", "app.get('/a')\n"}, {"Makefile", "app.get('/b')\n"}}, {}},
    });
}

TEST(ApiRoutes, a_route_repeated_in_one_file_is_kept_on_its_first_line) {
    const std::vector<File> files = {
        {"b.ts", "\n\nrouter.get('/a', one)\n\n\n\n\n\nrouter.get('/a', two)\n"},
        {"a.ts", "router.get('/a', h)\n"},
    };
    EXPECT_EQ(shown(routes_of(files)), (std::vector<std::string>{"GET /a a.ts:1", "GET /a b.ts:3"}));
}

TEST(ApiRoutes, sort_by_path_then_method_rank_then_file) {
    const std::vector<File> files = {
        {"z.ts", "app.all('/p')\napp.head('/p')\napp.options('/p')\napp.delete('/p')\napp.patch('/p')\n"
                 "app.put('/p')\napp.post('/p')\napp.get('/p')\napp.get('/p/x')\napp.get('/')\n"},
        {"a.ts", "app.post('/p')\n"},
    };
    EXPECT_EQ(shown(routes_of(files)),
              (std::vector<std::string>{"GET / z.ts:10", "GET /p z.ts:8", "POST /p a.ts:1", "POST /p z.ts:7",
                                        "PUT /p z.ts:6", "PATCH /p z.ts:5", "DELETE /p z.ts:4", "HEAD /p z.ts:2",
                                        "OPTIONS /p z.ts:3", "ANY /p z.ts:1", "GET /p/x z.ts:9"}));
}

TEST(ApiRoutes, the_list_stops_at_two_thousand_and_later_files_are_not_read) {
    std::string many;
    for (int i = 0; i < 1500; ++i) many += "app.get('/a" + std::to_string(i) + "')\n";
    std::string repeated;  // 1500 routes that become one after the cut
    for (int i = 0; i < 1500; ++i) repeated += "app.get('/same')\n";
    const std::vector<File> files = {{"a.ts", many}, {"b.ts", repeated}, {"c.ts", "app.get('/late')\n"}};
    const std::vector<Route> routes = routes_of(files);
    // 1500 of a.ts, then 500 of b.ts's repeats, which the cut keeps and the
    // removal of repeats makes one; c.ts is never read.
    EXPECT_EQ(routes.size(), 1501u);
    EXPECT_TRUE(std::none_of(routes.begin(), routes.end(), [](const Route& r) { return r.file == "c.ts"; }));
    EXPECT_TRUE(std::any_of(routes.begin(), routes.end(), [](const Route& r) { return r.path == "/same"; }));
}

TEST(ApiRoutes, string_literals) {
    struct Lit {
        const char* text;
        std::optional<std::string_view> literal;
    };
    const Lit cases[] = {
        {"  \"a b\" rest", "a b"}, {"'x'", "x"}, {"`t`", "t"}, {"r\"^raw$\"", "^raw$"}, {"r'x'", "x"},
        {"\"\"", ""},              {"\"open", std::nullopt}, {"name", std::nullopt}, {"", std::nullopt},
        {"r", std::nullopt},       {"\"a\\\"b\"", "a\\"},
    };
    for (const Lit& c : cases) EXPECT_EQ(scan::string_literal_at(c.text), c.literal) << c.text;
}

TEST(ApiRoutes, an_unreadable_file_gives_nothing) {
    EXPECT_TRUE(routes_of({{"server.ts", ""}, {"urls.py", ""}, {"main.rs", ""}, {"app/route.ts", ""}}).empty());
}

}  // namespace
