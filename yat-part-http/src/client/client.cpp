#include "yat/part_http/client.hpp"

#include "yat/part_http/activity_log.hpp"

namespace yat::http {

struct HttpClient::Inner {
    TransportSettings settings;
    std::shared_ptr<CookieJar> jar;
    std::vector<PinRule> pin_rules;
    HeaderList default_headers;
    std::uint32_t redirects_disabled = 0;
    std::uint32_t max_redirects = 10;
    Duration request_timeout;
    Duration decision_timeout;
    std::optional<Duration> total_timeout;
    std::optional<LowSpeedLimit> low_speed_limit;
    mutable TransportCache transport_cache;
    std::shared_ptr<CredentialCache> credentials = std::make_shared<CredentialCache>();
    std::shared_ptr<Transport> transport;
    std::shared_ptr<NetworkEnvironment> environment;
    std::shared_ptr<const TimerHook> timer_hook;
    std::shared_ptr<RedirectHook> redirect_hook;
    std::shared_ptr<CredentialHook> credential_hook;
    std::shared_ptr<TrustHook> trust_hook;
    TransportCapabilities capabilities;
};

HttpClient build_client(HttpClientConfig config) {
    auto inner = std::make_shared<HttpClient::Inner>();
    const TransportCapabilities jar_capabilities =
        config.transport ? config.transport->capabilities() : system_capabilities();
    bool transport_keeps_cookies = false;
    if (std::holds_alternative<cookie_jar_setting::Default>(config.cookies)) {
        transport_keeps_cookies = jar_capabilities.has(Capability::keeps_cookies);
        if (!transport_keeps_cookies) inner->jar = std::make_shared<CookieJar>();
    } else if (auto* shared = std::get_if<cookie_jar_setting::Shared>(&config.cookies)) {
        inner->jar = std::move(shared->jar);
    }

    TransportSettings& s = inner->settings;
    s.first_setting_inverted = config.first_setting == 0;
    s.second_setting = config.second_setting;
    s.third_setting = config.third_setting;
    s.identity = config.identity;
    s.redirects_disabled = config.redirects_disabled;
    s.max_redirects = config.max_redirects;
    s.connection_limit = config.connection_limit;
    s.request_timeout = config.request_timeout;
    s.total_timeout = config.total_timeout;
    s.transport_keeps_cookies = transport_keeps_cookies;
    s.has_credential_hook = config.credential_hook != nullptr;
    s.wants_trust_questions = config.trust_hook != nullptr || !config.pin_rules.empty();
    s.last_flag = config.last_flag;

    if (config.transport) {
        inner->transport = std::move(config.transport);
    } else {
        inner->environment = config.environment ? std::move(config.environment) : default_network_environment();
        inner->transport = make_system_transport(s);
    }
    inner->capabilities = inner->transport->capabilities();
    inner->pin_rules = std::move(config.pin_rules);
    inner->default_headers = std::move(config.default_headers);
    inner->redirects_disabled = config.redirects_disabled;
    inner->max_redirects = config.max_redirects;
    inner->request_timeout = config.request_timeout;
    inner->decision_timeout = config.decision_timeout;
    inner->total_timeout = config.total_timeout;
    inner->low_speed_limit = config.low_speed_limit;
    inner->redirect_hook = std::move(config.redirect_hook);
    inner->credential_hook = std::move(config.credential_hook);
    inner->trust_hook = std::move(config.trust_hook);
    inner->timer_hook = std::move(config.timer_hook);
    return HttpClient(std::move(inner));
}

ClientSnapshot HttpClient::snapshot(std::string_view url, std::string_view method) const {
    ClientSnapshot snap;
    snap.default_headers = inner_->default_headers;
    snap.jar = inner_->jar;
    snap.pin_rules = inner_->pin_rules;
    snap.has_identity = inner_->settings.identity.has_value();
    snap.redirects_disabled = inner_->redirects_disabled;
    snap.max_redirects = inner_->max_redirects;
    snap.request_timeout = inner_->request_timeout;
    snap.decision_timeout = inner_->decision_timeout;
    snap.total_timeout = inner_->total_timeout;
    snap.low_speed_limit = inner_->low_speed_limit;
    snap.timer_hook = inner_->timer_hook;
    snap.credentials = inner_->credentials;
    snap.redirect_hook = inner_->redirect_hook;
    snap.credential_hook = inner_->credential_hook;
    snap.trust_hook = inner_->trust_hook;
    snap.capabilities = inner_->capabilities;
    if (inner_->environment) {
        SelectedTransport selected =
            select_transport(*inner_->environment, inner_->settings, inner_->transport_cache, url, method);
        snap.transport = std::move(selected.transport);
        snap.clock = std::move(selected.clock);
    } else {
        snap.transport = make_recording_transport(inner_->transport, default_network_environment()->activity_log(), false);
    }
    return snap;
}

const TransportSettings& HttpClient::transport_settings() const noexcept { return inner_->settings; }
const std::shared_ptr<CookieJar>& HttpClient::cookie_jar() const noexcept { return inner_->jar; }
const TransportCapabilities& HttpClient::capabilities() const noexcept { return inner_->capabilities; }
CredentialCache& HttpClient::credential_cache() const noexcept { return *inner_->credentials; }
const std::shared_ptr<NetworkEnvironment>& HttpClient::environment() const noexcept { return inner_->environment; }

HttpClient default_http_client() {
    // Leaked: the maker feed's exchanges may still hold it while the process exits.
    static const HttpClient* const client = [] {
        HttpClientConfig config;
        config.cookies = cookie_jar_setting::Disabled{};
        config.first_setting = 1;
        return new HttpClient(build_client(std::move(config)));
    }();
    return *client;
}

}  // namespace yat::http
