/*
 * Checks the list of API routes read from source text, for Python, Rust and script files. A file's
 * name and ending pick the rules: decorators, url lists, attributes, exported handlers or method
 * calls. Routers are then followed through imports to the place they are mounted, also across
 * files, and the mount's prefix goes into the path. The finished list is cut, freed of repeats and
 * sorted. Most tests are tables of small files run through check, which compares the whole list,
 * so an extra route fails as surely as a missing one.
 */
#include "space/scan/routes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using scan::Route;

// Holds the text itself, so a test can build it from pieces and keep it alive while the routes are
// read.
struct File {
    std::string path;
    std::string text;
};

std::vector<Route> routes_of(const std::vector<File>& files) {
    // The sources keep the order of the files, which matters to the test of the two thousand
    // limit: files past the cut are not read.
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

// The expected routes are written in the form that shown gives and in sorted order, not in the
// order of the source.
struct Case {
    const char* what;
    std::vector<File> files;
    std::vector<std::string> routes;
};

void check(const std::vector<Case>& cases) {
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the case's
    // description says which one broke.
    for (const Case& c : cases) EXPECT_EQ(shown(routes_of(c.files)), c.routes) << c.what;
}

// A decorator counts when its object was made from a web framework in code the reader can follow.
// Its path must be empty or begin with a slash: "health" gives no route. Decorator names are
// matched in lower case, so @app.Get is none, while the entries of a methods list may be in either
// case.
TEST(ApiRoutes, python_decorators_take_the_prefix_their_router_was_made_with) {
    // The path is the router's prefix, less its trailing slash, followed by the literal: '/items/'
    // and "/{id}" give /items/{id}, and "/users" with "" gives /users. With no prefix and an empty
    // literal the path becomes /. A route without methods, or with an empty list of them, is a
    // GET.
    check({
        {"prefix and empty literal",
         {{"api/users.py", "router = APIRouter(prefix=\"/users\")\n\n@router.get(\"\")\ndef all(): ...\n"}},
         {"GET /users api/users.py:3"}},
        {"an app takes no router's prefix",
         {{"api/users.py", "router = APIRouter(prefix=\"/users\")\napp = FastAPI()\n@app.get(\"\")\n"}},
         {"GET / api/users.py:3"}},
        {"trailing slash of the prefix dropped",
         {{"items.py", "items = APIRouter(tags=['x'], prefix = '/items/')\n@items.put(\"/{id}\")\n"}},
         {"PUT /items/{id} items.py:2"}},
        {"Flask blueprint url_prefix",
         {{"shop.py", "bp = Blueprint('shop', __name__, url_prefix='/shop')\n  @bp.route('/cart')\n"}},
         {"GET /shop/cart shop.py:2"}},
        {"methods list with both cases",
         {{"a.py", "app = Flask(__name__)\n@app.route(\"/x\", methods=[\"post\", 'PUT'])\n"}},
         {"POST /x a.py:2", "PUT /x a.py:2"}},
        {"an empty methods list",
         {{"a.py", "app = Flask(__name__)\n@app.route(\"/x\", methods=[])\n"}},
         {"GET /x a.py:2"}},
        {"GET and POST on one api_route",
         {{"a.py", "api = FastAPI()\n@api.api_route('/both', methods=['GET', 'POST'])\n"}},
         {"GET /both a.py:2", "POST /both a.py:2"}},
        {"a literal without a leading slash", {{"a.py", "app = FastAPI()\n@app.get(\"health\")\n"}}, {}},
        {"an unknown decorator name", {{"a.py", "app = FastAPI()\n@app.fetch(\"/x\")\n@app.Get(\"/y\")\n@pytest.mark(\"/z\")\n"}}, {}},
        {"a line without a dot", {{"a.py", "app = FastAPI()\n@decorator(\"/x\")\n"}}, {}},
        {"a CRLF file", {{"a.py", "app = FastAPI()\r\n@app.delete('/d')\r\n"}}, {"DELETE /d a.py:2"}},
        {"a line trimmed of any white space", {{"a.py", "app = FastAPI()\n\xC2\xA0\t@app.head('/h')\n"}}, {"HEAD /h a.py:2"}},
    });
}

// The file must be named urls.py exactly; in myurls.py the same line falls to the decorator rules
// and gives nothing. A url list doesn't say which methods its view takes, hence ANY.
TEST(ApiRoutes, django_url_lists_give_any_method) {
    // The paths are written without a leading slash, so one is added: 'users/<int:id>/' becomes
    // /users/<int:id>/. In a re_path the ^ and $ are removed first. A line with include( names
    // another list and not a view, so it is no route itself.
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

// Two forms are read: an attribute above a handler, and a .route call whose second argument names
// the methods. The method must be a whole word, or forget(x) would count as a GET.
TEST(ApiRoutes, rust_attributes_and_router_calls) {
    // An empty attribute literal stays empty here, unlike in Python, which is why "POST  a.rs:1"
    // has two blanks. In on(x(y)).delete(z) the brackets are matched, so x is taken as an argument
    // and delete as part of the chain. The call's own closing bracket must be found too, or get(b)
    // of the next line would be counted under /a.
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

// Here the path comes from the folders and the methods from the exported names. A file that fits
// none of these layouts, such as lib/route.ts or a pages file whose stem starts with an
// underscore, is read for method calls instead.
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
         {{"lib/route.ts", "const router = Router(); router.get('/r', h)\n"}},
         {"GET /r lib/route.ts:1"}},
        {"pages api index and parameter",
         {{"pages/api/users/index.ts", "export default function h() {}\n"},
          {"pages/api/users/[id].ts", "import a from 'b';\n\nexport default h;\n"}},
         {"ANY /api/users pages/api/users/index.ts:1", "ANY /api/users/[id] pages/api/users/[id].ts:3"}},
        {"pages route without export default", {{"src/pages/api/ping.js", "module.exports = h\n"}},
         {"ANY /api/ping src/pages/api/ping.js:1"}},
        {"an underscore stem uses the method calls",
         {{"pages/api/_middleware.ts", "export default 1;\nconst app = express(); app.use(x);\napp.get('/mw', h);\n"}},
         {"GET /mw pages/api/_middleware.ts:3"}},
    });
}

// Many objects have a get method, so the object must be traced to a framework call in its own
// declaration. Its name proves nothing: app.get('/e') is ignored where the file never made app,
// and so are the axios client and the Map called routes.
TEST(ApiRoutes, method_calls_on_the_objects_made_from_web_frameworks) {
    check({
        {"objects made from a framework",
         {{"server.js",
           "const app = express(), App = express(), myApp = express(), apiRouter = express.Router(), userRoutes = "
           "Router(), router = new Router(), server = polka(), r = new Hono(), fastify = Fastify()\n"
           "app.get('/a')\nApp.post(\"/b\")\nmyApp.put(`/c`)\napiRouter.patch('/d')\nuserRoutes.delete('/e')\n"
           "router.options('/f')\nserver.head('/g')\nr.get('/h')\nfastify.get('/i')\n"}},
         {"GET /a server.js:2", "POST /b server.js:3", "PUT /c server.js:4", "PATCH /d server.js:5",
          "DELETE /e server.js:6", "OPTIONS /f server.js:7", "HEAD /g server.js:8", "GET /h server.js:9",
          "GET /i server.js:10"}},
        {"a framework required and called in place",
         {{"a.js", "const app = require('express')()\nconst f = require('fastify')({ logger: true })\n"
                   "app.get('/a')\nf.get('/b')\n"}},
         {"GET /a a.js:3", "GET /b a.js:4"}},
        {"objects the file did not make",
         {{"x.ts", "express.get('/a')\nr2.get('/b')\nx.get('/c')\nmap.get('/d')\napp.get('/e')\n"}},
         {}},
        {"a client and a map",
         {{"x.ts", "const api = axios.create({})\napi.get('/users')\nconst routes = new Map()\nroutes.get('/home')\n"}},
         {}},
        {"all with a star", {{"x.mjs", "const app = express(); app.all('*', h)\n"}}, {"ANY * x.mjs:1"}},
        {"a literal that is no path",
         {{"x.ts", "const app = express()\napp.get('health')\napp.get('')\napp.get(name)\n"}},
         {}},
        {"letters of any script in a made object's name",
         {{"u.ts", "const caf\xC3\xA9" "App = express()\ncaf\xC3\xA9" "App.get('/y')\nx\xC3\xA9r.get('/no')\n"}},
         {"GET /y u.ts:2"}},
        {"calls in comments and strings",
         {{"a.ts", "const app = express()\n// app.get('/old', h)\nconst s = \"app.get('/no', h)\"\n"
                   "/* app.post('/no') */ app.get('/yes', h)\n"}},
         {"GET /yes a.ts:4"}},
        {"a call over two lines", {{"a.ts", "const app = express()\napp\n  .get('/x', h)\n"}}, {"GET /x a.ts:3"}},
        {"capital TS is not read", {{"x.TS", "const app = express(); app.get('/a')\n"}}, {}},
        {"other files are not read",
         {{"x.go", "const app = express(); app.get('/a')\n"}, {"Makefile", "const app = express(); app.get('/b')\n"}},
         {}},
    });
}

TEST(ApiRoutes, a_route_repeated_in_one_file_is_kept_on_its_first_line) {
    const std::vector<File> files = {
        {"b.ts", "const router = Router()\n\nrouter.get('/a', one)\n\n\n\n\n\nrouter.get('/a', two)\n"},
        {"a.ts", "const router = Router(); router.get('/a', h)\n"},
    };
    // The files were given as b.ts, a.ts; with path and method equal, the file name decides the
    // order.
    EXPECT_EQ(shown(routes_of(files)), (std::vector<std::string>{"GET /a a.ts:1", "GET /a b.ts:3"}));
}

// The rank of the methods is GET, POST, PUT, PATCH, DELETE, HEAD, OPTIONS, ANY, which is not
// alphabetical.
TEST(ApiRoutes, sort_by_path_then_method_rank_then_file) {
    // The calls are written with ANY first and / last, so a list left in source order would fail.
    // POST /p stands in both files to show that the file is compared after the method: a.ts comes
    // before z.ts, yet GET /p of z.ts comes before both.
    const std::vector<File> files = {
        {"z.ts", "const app = express(); app.all('/p')\napp.head('/p')\napp.options('/p')\napp.delete('/p')\napp.patch('/p')\n"
                 "app.put('/p')\napp.post('/p')\napp.get('/p')\napp.get('/p/x')\napp.get('/')\n"},
        {"a.ts", "const app = express(); app.post('/p')\n"},
    };
    EXPECT_EQ(shown(routes_of(files)),
              (std::vector<std::string>{"GET / z.ts:10", "GET /p z.ts:8", "POST /p a.ts:1", "POST /p z.ts:7",
                                        "PUT /p z.ts:6", "PATCH /p z.ts:5", "DELETE /p z.ts:4", "HEAD /p z.ts:2",
                                        "OPTIONS /p z.ts:3", "ANY /p z.ts:1", "GET /p/x z.ts:9"}));
}

TEST(ApiRoutes, the_list_stops_at_two_thousand_and_later_files_are_not_read) {
    std::string many = "const app = express()\n";
    // The paths differ, /a0 to /a1499, so none of them is lost when repeats are removed.
    for (int i = 0; i < 1500; ++i) many += "app.get('/a" + std::to_string(i) + "')\n";
    std::string repeated = "const app = express()\n";  // 1500 routes that become one after the cut
    for (int i = 0; i < 1500; ++i) repeated += "app.get('/same')\n";
    const std::vector<File> files = {{"a.ts", many}, {"b.ts", repeated}, {"c.ts", "const app = express(); app.get('/late')\n"}};
    const std::vector<Route> routes = routes_of(files);
    // 1500 of a.ts, then 500 of b.ts's repeats, which the cut keeps and the
    // removal of repeats makes one; c.ts is never read.
    EXPECT_EQ(routes.size(), 1501u);
    // This pins the order of the two steps. Were repeats removed before the cut, a.ts and b.ts
    // would leave 1501 routes, below the limit, and /late would be read and make 1502.
    EXPECT_TRUE(std::none_of(routes.begin(), routes.end(), [](const Route& r) { return r.file == "c.ts"; }));
    EXPECT_TRUE(std::any_of(routes.begin(), routes.end(), [](const Route& r) { return r.path == "/same"; }));
}

// No value and an empty value differ: "" is a literal with nothing in it, which some rules accept
// as a path, while a bare name or an unclosed quote is no literal at all.
TEST(ApiRoutes, string_literals) {
    struct Lit {
        const char* text;
        std::optional<std::string_view> literal;
    };
    // Blanks before the quote are skipped and an r prefix is allowed, though r alone is not a
    // literal. The text ends at the next quote of the same kind and is returned as written, so
    // "a\"b" gives a and the backslash.
    const Lit cases[] = {
        {"  \"a b\" rest", "a b"}, {"'x'", "x"}, {"`t`", "t"}, {"r\"^raw$\"", "^raw$"}, {"r'x'", "x"},
        {"\"\"", ""},              {"\"open", std::nullopt}, {"name", std::nullopt}, {"", std::nullopt},
        {"r", std::nullopt},       {"\"a\\\"b\"", "a\\"},
    };
    for (const Lit& c : cases) EXPECT_EQ(scan::string_literal_at(c.text), c.literal) << c.text;
}

// Empty text goes through the rules of each language. For app/route.ts this also shows that the
// path alone makes no route without an exported handler.
TEST(ApiRoutes, an_unreadable_file_gives_nothing) {
    EXPECT_TRUE(routes_of({{"server.ts", ""}, {"urls.py", ""}, {"main.rs", ""}, {"app/route.ts", ""}}).empty());
}

}  // namespace

namespace {

// The files of a case are read together: a mount in app.py changes the routes of shop/views.py,
// even though it comes later in the list. The route keeps the file and line of its decorator. For
// add_url_rule and add_api_route that place is the call itself, also when the view class is in
// another module.
TEST(ApiRoutes, python_routes_follow_the_prefix_they_are_mounted_at) {
    // The frameworks join prefixes differently. A prefix given to register_blueprint replaces the
    // blueprint's own, so '/was' is lost and /new/y remains. One given to include_router goes
    // before the router's own: '/v1', '/users' and '/{id}' make /v1/users/{id}. Nested routers add
    // up from the outside in, as /v2/api/items shows. A view class gives the methods defined in
    // its body, so helper is passed over and the delete that follows the class at indent 0 is not
    // counted.
    check({
        {"a blueprint registered under a prefix in another file",
         {{"shop/views.py", "from flask import Blueprint\nbp = Blueprint('shop', __name__)\n\n@bp.route('/cart')\n"},
          {"app.py", "from flask import Flask\nfrom shop.views import bp\napp = Flask(__name__)\n"
                     "app.register_blueprint(bp, url_prefix=\"/api\")\n"}},
         {"GET /api/cart shop/views.py:4"}},
        {"the registration's prefix replaces the blueprint's own; without one the own stands",
         {{"a.py", "app = Flask(__name__)\nold = Blueprint('o', __name__, url_prefix='/old')\n"
                   "new = Blueprint('n', __name__, url_prefix='/was')\n@old.get('/x')\n@new.get('/y')\n"
                   "app.register_blueprint(old)\napp.register_blueprint(new, url_prefix='/new/')\n"}},
         {"GET /new/y a.py:5", "GET /old/x a.py:4"}},
        {"a router included with a prefix, before the router's own",
         {{"routers/users.py", "from fastapi import APIRouter\nrouter = APIRouter(prefix='/users')\n@router.get('/{id}')\n"},
          {"main.py", "from fastapi import FastAPI\nfrom routers import users\napp = FastAPI()\n"
                      "app.include_router(users.router, prefix=\"/v1\")\n"}},
         {"GET /v1/users/{id} routers/users.py:3"}},
        {"routers included in routers",
         {{"api/items.py", "router = APIRouter()\n@router.post('/items')\n"},
          {"api/__init__.py", "from fastapi import APIRouter\nfrom . import items\napi = APIRouter(prefix='/api')\n"
                              "api.include_router(items.router)\n"},
          {"main.py", "from api import api\napp = FastAPI()\napp.include_router(api, prefix='/v2')\n"}},
         {"POST /v2/api/items api/items.py:2"}},
        {"an app imported from the package that made it",
         {{"app/__init__.py", "from flask import Flask\napp = Flask(__name__)\n"},
          {"app/views.py", "from app import app\n\n@app.route('/')\ndef home(): ...\n"}},
         {"GET / app/views.py:3"}},
        {"a decorator over several lines",
         {{"a.py", "app = FastAPI()\n@app.post(\n    \"/items\",\n    status_code=201,\n)\nasync def make(): ...\n"}},
         {"POST /items a.py:2"}},
        {"a class-based view takes the methods its class defines",
         {{"a.py", "from flask.views import MethodView\napp = Flask(__name__)\nclass Users(MethodView):\n"
                   "    def get(self): ...\n    async def post(self): ...\n    def helper(self): ...\n"
                   "def delete(): ...\napp.add_url_rule('/users', view_func=Users.as_view('users'))\n"}},
         {"GET /users a.py:8", "POST /users a.py:8"}},
        {"a view class from another module",
         {{"views.py", "class Items(MethodView):\n    def put(self, id): ...\n"},
          {"a.py", "from views import Items\napp = Flask(__name__)\n"
                   "app.add_url_rule('/items/<id>', view_func=Items.as_view('items'))\n"}},
         {"PUT /items/<id> a.py:3"}},
        {"a rule with its methods listed",
         {{"a.py", "app = Flask(__name__)\napp.add_url_rule('/x', 'x', show, methods=['POST'])\n"
                   "app.add_api_route('/y', make, methods=['PATCH'])\n"}},
         {"POST /x a.py:2", "PATCH /y a.py:3"}},
        {"decorators on objects not made from a framework",
         {{"a.py", "cache = Cache()\n@cache.get('/x')\n@pytest.mark.get('/y')\n@client.get('/z')\n"}},
         {}},
        {"a decorator inside a docstring",
         {{"a.py", "app = FastAPI()\n\"\"\"\n@app.get('/no')\n\"\"\"\n@app.get('/yes')  # @app.get('/no')\n"}},
         {"GET /yes a.py:5"}},
    });
}

// A mounted router is followed by what the import refers to, not by its local name: api as v1
// still leads to api.ts. Default exports, named exports, module.exports and a require written
// inside app.use all reach the router. As in Python, the route keeps the place of its own call.
TEST(ApiRoutes, script_routes_follow_the_prefix_they_are_mounted_at) {
    // Mount prefixes lose their trailing slash before joining: '/items/' and '/' give /items/, not
    // a doubled slash. Arguments between the path and the router, such as auth, are passed over.
    // The call app.route has two readings: with a path alone it starts a chain of verbs, and with
    // a second app it mounts that app, so '/api', '/books' and '/list' give /api/books/list. In a
    // chain .listen is no verb, and in an array of paths the entry that is not a literal is
    // skipped.
    check({
        {"a router of another file mounted by app.use",
         {{"routes/users.js", "const router = express.Router()\nrouter.get('/:id', h)\nexport default router\n"},
          {"server.js", "import users from './routes/users'\nconst app = express()\napp.use('/api/users', users)\n"}},
         {"GET /api/users/:id routes/users.js:2"}},
        {"CommonJS exports, and a router required where it is mounted",
         {{"routes/items.js", "const { Router } = require('express')\nconst items = Router()\nitems.post('/', h)\n"
                              "module.exports = items\n"},
          {"routes/tags.js", "const r = express.Router()\nr.get('/all', h)\nmodule.exports = r\n"},
          {"app.js", "const items = require('./routes/items')\nconst app = express()\napp.use('/items/', auth, items)\n"
                     "app.use('/tags', require('./routes/tags'))\n"}},
         {"POST /items/ routes/items.js:3", "GET /tags/all routes/tags.js:2"}},
        {"routers mounted in routers",
         {{"users.ts", "export const users = Router()\nusers.delete('/:id', h)\n"},
          {"api.ts", "import { users } from './users'\nexport const api = Router()\napi.use('/users', users)\n"},
          {"main.ts", "import { api as v1 } from './api'\nconst app = express()\napp.use('/v1', v1)\n"}},
         {"DELETE /v1/users/:id users.ts:2"}},
        {"a chained route",
         {{"a.js", "const app = express()\napp.route('/book')\n  .get(list)\n  .post(make)\n  .listen(3000)\n"}},
         {"GET /book a.js:3", "POST /book a.js:4"}},
        {"an array of paths", {{"a.js", "const app = express(); app.get(['/a', '/b', name], h)\n"}},
         {"GET /a a.js:1", "GET /b a.js:1"}},
        {"chained verbs", {{"a.ts", "const app = new Hono()\napp.get('/a', h).post('/b', h)\n"}},
         {"GET /a a.ts:2", "POST /b a.ts:2"}},
        {"Hono's mounted app and base path",
         {{"a.ts", "const app = new Hono().basePath('/api')\nconst books = new Hono()\nbooks.get('/list', h)\n"
                   "app.route('/books', books)\n"}},
         {"GET /api/books/list a.ts:3"}},
        {"a router's own prefix", {{"a.ts", "const r = new KoaRouter({ prefix: '/users' })\nr.get('/:id', h)\n"}},
         {"GET /users/:id a.ts:2"}},
        {"an import and an assignment over several lines",
         {{"users.ts", "export const users =\n  Router()\nusers.get('/:id', h)\n"},
          {"main.ts", "import {\n  users,\n} from './users'\nconst app = express()\napp.use(\n  '/users',\n  users,\n)\n"}},
         {"GET /users/:id users.ts:3"}},
        {"a mount in a comment is not followed",
         {{"a.ts", "const app = express(), r = Router()\n// app.use('/old', r)\napp.use('/new', r)\nr.get('/x', h)\n"}},
         {"GET /new/x a.ts:4"}},
    });
}

}  // namespace
