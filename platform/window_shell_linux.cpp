// The desktop window on Linux: GTK 3 and WebKitGTK. GTK 3, because it can still place a
// window and read its position on X11.
//
// This file is built as a module of its own (tagwright-window.so) that the program loads only
// when it opens a window: linking WebKitGTK into the program would cost the Print Agent some
// 40 MiB and a tenth of a second at every start, window or not.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <glib-unix.h>
#include <signal.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/window_shell.h"

namespace tw {

namespace {

// Plain http is let through to the loopback agent only; everything else on http is blocked.
// Together with allowing such content in https pages, the web application can print through
// the Print Agent while no other insecure content loads. The rules see canonical addresses
// (host in lower case, a "/" after it), and allow only the exact loopback authority: the host,
// then an optional port of digits, then the path. User-info ("127.0.0.1:1@other-host")
// never passes.
const char kLoopbackOnlyRules[] = R"([
  {"trigger": {"url-filter": "^http:"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^http://127\\.0\\.0\\.1/"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^http://127\\.0\\.0\\.1:[0-9]+/"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^http://localhost/"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^http://localhost:[0-9]+/"}, "action": {"type": "ignore-previous-rules"}}
])";

void setFeature(WebKitSettings* settings, const char* identifier, gboolean enabled) {
  WebKitFeatureList* all = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
    WebKitFeature* f = webkit_feature_list_get(all, i);
    if (std::strcmp(webkit_feature_get_identifier(f), identifier) == 0) {
      webkit_settings_set_feature_enabled(settings, f, enabled);
    }
  }
  webkit_feature_list_unref(all);
}

class GtkWindowShell final : public WindowShell, public WindowControl {
 public:
  bool available() override {
    static const bool ok = [] {
      // The module is loaded only where there is a display (window_module_linux.cpp).
      g_set_prgname("tagwright");  // the window class that desktop entries match
      return static_cast<bool>(gtk_init_check(nullptr, nullptr));
    }();
    return ok;
  }

  Error run(const WindowOptions& options, const WindowHandlers& handlers) override {
    if (!available()) return Error("cannot open the window: no display");
    options_ = options;
    handlers_ = handlers;
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", FALSE, nullptr);

    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, options.title.c_str());
    setIcon();
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    gtk_window_set_default_size(window_, static_cast<int>(options.width),
                                static_cast<int>(options.height));
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(options.minWidth);
    hints.min_height = static_cast<int>(options.minHeight);
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    setBackground();
    if (options.maximised) gtk_window_maximize(window_);
    normalX_ = normalY_ = 0;
    normalW_ = options.width;
    normalH_ = options.height;

    makeWebView();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(webView_));
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(onConfigure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(onState), this);
    // Asked to stop (SIGTERM, SIGINT): end the run as a normal close would.
    for (int sig : {SIGTERM, SIGINT}) {
      g_unix_signal_add(
          sig,
          [](gpointer) -> gboolean {
            gtk_main_quit();
            return G_SOURCE_REMOVE;
          },
          nullptr);
    }
    running_ = true;
    if (!options.startHidden) show();
    gtk_main();
    running_ = false;
    return ok();
  }

  void secondStart() override {
    g_idle_add(
        [](gpointer self) -> gboolean {
          auto* shell = static_cast<GtkWindowShell*>(self);
          if (shell->running_ && shell->handlers_.onSecondStart) {
            shell->handlers_.onSecondStart(*shell);
          }
          return G_SOURCE_REMOVE;
        },
        this);
  }

  // WindowControl
  void move(int64_t x, int64_t y) override {
    gtk_window_move(window_, static_cast<int>(x), static_cast<int>(y));
  }
  bool canPlace() override {
    return std::strstr(G_OBJECT_TYPE_NAME(gdk_display_get_default()), "Wayland") == nullptr;
  }
  bool onAMonitor(int64_t x, int64_t y) override {
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      GdkRectangle r;
      gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &r);
      if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    }
    return false;
  }
  void position(int64_t* x, int64_t* y) override {
    if (!canPlace()) {
      *x = *y = 0;  // positions read under Wayland mean nothing
      return;
    }
    if (iconified_) {  // a minimised window keeps its last normal placement
      *x = normalX_, *y = normalY_;
      return;
    }
    int ix = 0, iy = 0;
    gtk_window_get_position(window_, &ix, &iy);
    *x = ix, *y = iy;
  }
  void size(int64_t* w, int64_t* h) override {
    if (iconified_) {
      *w = normalW_, *h = normalH_;
      return;
    }
    // Client-area size, as the window was created with it: the same kind is saved and
    // restored, so the window does not grow at every start.
    int iw = 0, ih = 0;
    gtk_window_get_size(window_, &iw, &ih);
    *w = iw, *h = ih;
  }
  bool maximised() override { return maximised_; }
  void present() override {
    if (!gtk_widget_get_visible(GTK_WIDGET(window_))) show();
    gtk_window_deiconify(window_);
    guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdkWindow && GDK_IS_X11_WINDOW(gdkWindow)) time = gdk_x11_get_server_time(gdkWindow);
#endif
    gtk_window_present_with_time(window_, time);
  }

 private:
  void show() {
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_widget_grab_focus(GTK_WIDGET(webView_));  // keys go to the page (its focused button)
    if (!shownOnce_) {
      shownOnce_ = true;
      if (handlers_.onStartup) handlers_.onStartup(*this);
    }
  }

  void setIcon() {
    const std::string& svg = options_.icon;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(svg.data()), svg.size(),
                                nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader))
        gtk_window_set_icon(window_, icon);
    }
    g_object_unref(loader);
  }

  void setBackground() {
    char css[128];
    std::snprintf(css, sizeof css, "window { background-color: rgb(%d,%d,%d); }", options_.red,
                  options_.green, options_.blue);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
  }

  // Makes the web view (webView_) and starts loading the start page once it is set up.
  void makeWebView() {
    std::string data = options_.webViewData.string();
    WebKitWebsiteDataManager* manager =
        webkit_website_data_manager_new("base-data-directory", (data + "/data").c_str(),
                                        "base-cache-directory", (data + "/cache").c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    // Without a persistent store the web application's sign-in is lost at every start.
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
                                                 (data + "/cookies.sqlite").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    webkit_web_context_register_uri_scheme(context, "app", serveAppScheme, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");

    contentManager_ = webkit_user_content_manager_new();
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", contentManager_, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    setFeature(settings, "UpgradeMixedContent", FALSE);
    setFeature(settings, "AllowDisplayOfInsecureContent", TRUE);
    GdkRGBA background{options_.red / 255.0, options_.green / 255.0, options_.blue / 255.0, 1.0};
    webkit_web_view_set_background_color(view, &background);
    g_object_unref(manager);

    // The first page loads once the loopback-only rules are in force.
    std::string store = data + "/filters";
    WebKitUserContentFilterStore* filters = webkit_user_content_filter_store_new(store.c_str());
    GBytes* rules = g_bytes_new_static(kLoopbackOnlyRules, sizeof kLoopbackOnlyRules - 1);
    webView_ = view;
    webkit_user_content_filter_store_save(filters, "loopback-only", rules, nullptr, onRulesReady,
                                          this);
    g_bytes_unref(rules);
    g_object_unref(filters);
  }

  static void onRulesReady(GObject* store, GAsyncResult* result, gpointer self) {
    auto* shell = static_cast<GtkWindowShell*>(self);
    GError* error = nullptr;
    WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    if (filter) {
      webkit_user_content_manager_add_filter(shell->contentManager_, filter);
      webkit_user_content_filter_unref(filter);
    } else {
      g_printerr("content filter: %s\n", error ? error->message : "unknown error");
      g_clear_error(&error);
    }
    webkit_web_view_load_uri(shell->webView_, "app://tagwright/");
  }

  static void serveAppScheme(WebKitURISchemeRequest* request, gpointer self) {
    auto* shell = static_cast<GtkWindowShell*>(self);
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path == "/" || path == "/index.html") {
      const std::string& page = shell->options_.firstPage;
      GInputStream* stream = g_memory_input_stream_new_from_data(page.data(), page.size(), nullptr);
      webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page.size()),
                                       "text/html");
      g_object_unref(stream);
      return;
    }
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }

  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* shell = static_cast<GtkWindowShell*>(self);
    if (shell->handlers_.onBeforeClose) shell->handlers_.onBeforeClose(*shell);
    if (shell->options_.hideOnClose) {
      gtk_widget_hide(GTK_WIDGET(shell->window_));
      return TRUE;  // the agent keeps running; a later start shows the window again
    }
    return FALSE;
  }

  static void onDestroy(GtkWidget*, gpointer) {
    gtk_main_quit();
  }

  static gboolean onConfigure(GtkWidget*, GdkEventConfigure*, gpointer self) {
    auto* shell = static_cast<GtkWindowShell*>(self);
    if (!shell->iconified_ && !shell->maximised_) {
      int x, y, w, h;
      gtk_window_get_position(shell->window_, &x, &y);
      gtk_window_get_size(shell->window_, &w, &h);
      shell->normalX_ = x, shell->normalY_ = y, shell->normalW_ = w, shell->normalH_ = h;
    }
    return FALSE;
  }

  static gboolean onState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* shell = static_cast<GtkWindowShell*>(self);
    shell->maximised_ = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    shell->iconified_ = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    return FALSE;
  }

  WindowOptions options_;
  WindowHandlers handlers_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* webView_ = nullptr;
  WebKitUserContentManager* contentManager_ = nullptr;
  std::atomic<bool> running_{false};
  bool shownOnce_ = false;
  bool maximised_ = false, iconified_ = false;
  int64_t normalX_ = 0, normalY_ = 0, normalW_ = 0, normalH_ = 0;
};

}  // namespace

}  // namespace tw

// The module's one entry point (see window_module_linux.cpp).
extern "C" __attribute__((visibility("default"))) tw::WindowShell* tagwright_window_shell() {
  static tw::GtkWindowShell shell;
  return &shell;
}
