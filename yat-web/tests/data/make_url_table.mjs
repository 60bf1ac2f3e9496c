// Writes url_table.json: what a browser's URL parser makes of each case. Run once
// with `node make_url_table.mjs > url_table.json`; the table is checked in.
const cases = [
  // trimming, tabs and line breaks
  ["  http://example.com/  ", null], ["\u0000\u001fhttp://example.com/\u0020", null],
  ["ht\ttp://exa\nmple.com/p\rath", null], ["\thttp://example.com\n", null],
  // backslashes
  ["http:\\\\example.com\\a\\b", null], ["foo://example.com\\a", null], ["http:/\\/example.com/", null],
  // dot segments, also escaped
  ["http://example.com/a/./b/../c", null], ["http://example.com/a/%2e/b/%2E%2e/c", null],
  ["http://example.com/a/b/..", null], ["http://example.com/.%2e/.%2E/x", null], ["http://example.com/a/%2e", null],
  ["http://example.com/..a/.b", null], ["foo:/.//p", null], ["foo:/..//p", null],
  // encode sets
  ["http://example.com/a b\"<>`{}^|?q w\"'<>#f g\"<>`", null], ["foo://h/p'?q'", null],
  ["http://us er:pa:ss@example.com/", null], ["http://a@b@example.com/", null], ["http://:@example.com/", null],
  ["http://example.com/%zz%41", null], ["http://example.com/caf\u00e9?caf\u00e9#caf\u00e9", null],
  ["http://user@/", null], ["http://@example.com", null],
  // IPv4
  ["http://127.1/", null], ["http://0x7f.1/", null], ["http://0177.0.0.1/", null], ["http://2130706433/", null],
  ["http://127.0.0.1./", null], ["http://256.0.0.1/", null], ["http://1.2.3.4.5/", null], ["http://4294967295/", null],
  ["http://4294967296/", null], ["http://0x/", null], ["http://1.2.3.09/", null], ["http://example.1/", null],
  ["http://1.2.0x100/", null], ["http://%31%32%37.0.0.1/", null], ["foo://127.1/", null],
  // IPv6
  ["http://[::1]/", null], ["http://[0:0:0:0:0:0:0:1]:8080/", null], ["http://[1:0:0:2::3:0]/", null],
  ["http://[::ffff:127.0.0.1]/", null], ["http://[::127.0.0.1]/", null], ["http://[2001:DB8::]/", null],
  ["http://[1::2::3]/", null], ["http://[::1/", null], ["http://[1:2:3:4:5:6:7:8:9]/", null],
  ["http://[::1.2.3]/", null], ["foo://[::1]/x", null],
  // international domain names
  ["http://b\u00fccher.de/", null], ["http://fa\u00df.de/", null], ["http://EXAMPLE\uff0eCOM/", null],
  ["http://example\u3002com/", null], ["http://-x.com/", null], ["http://x-.com/", null], ["http://ab--c.com/", null],
  ["http://xn--bcher-kva.de/", null], ["http://xn--a.com/", null], ["http://B\u00dcCHER.de/", null],
  ["http://%62%C3%BCcher.de/", null], ["http://a\u200db.com/", null], ["http://\u05d0\u05d1.com/", null],
  ["http://\u05d0a.com/", null], ["http://a..b/", null], ["http://.example.com./", null],
  ["http://a" + "b".repeat(70) + ".com/", null], ["http://ex ample.com/", null], ["http://ex%20ample.com/", null],
  ["http://ex<ample.com/", null], ["http://ex%25ample.com/", null], ["http://exa^mple.com/", null],
  ["http://\u00ad/", null], ["http://\u2024.com/", null],
  // ports and schemes
  ["HTTP://EXAMPLE.COM:80/", null], ["https://example.com:443/", null], ["https://example.com:0443/x", null],
  ["http://example.com:65535/", null], ["http://example.com:65536/", null], ["http://example.com:8a/", null],
  ["ws://example.com:80/", null], ["wss://example.com:443/", null], ["ftp://example.com:21/", null],
  ["http://example.com:/", null], ["http://:80/", null], ["ftp:example.com", null],
  // refusals and opaque paths
  ["", null], ["example.com", null], ["//example.com", null], ["http://", null], ["http:", null],
  ["mailto:Someone@Example.com?subject=a b", null], ["data:text/plain,a b\u0001", null],
  ["javascript:alert(1)", null], ["foo:", null], ["foo://", null], ["foo://h:1/p?q#f", null],
  ["foo://h:99999/", null], ["foo://a b/", null], ["1http://x/", null], ["a+b-c.d:x", null],
  // file URLs
  ["file:///C:/a/../..", null], ["file://localhost/x", null], ["file://host/share", null],
  ["file:c:\\a\\b", null], ["file:/C|/x", null], ["FILE://EXAMPLE.COM/x", null],
  // resolution
  ["g", "http://a/b/c/d;p?q"], ["./g", "http://a/b/c/d;p?q"], ["g/", "http://a/b/c/d;p?q"],
  ["/g", "http://a/b/c/d;p?q"], ["//g", "http://a/b/c/d;p?q"], ["?y", "http://a/b/c/d;p?q"],
  ["#s", "http://a/b/c/d;p?q"], ["", "http://a/b/c/d;p?q"], [".", "http://a/b/c/d;p?q"],
  ["..", "http://a/b/c/d;p?q"], ["../..", "http://a/b/c/d;p?q"], ["../../../g", "http://a/b/c/d;p?q"],
  ["g;x=1/../y", "http://a/b/c/d;p?q"], ["http:g", "http://a/b/c/d;p?q"], ["https:g", "http://a/b/c/d;p?q"],
  ["\\\\x\\y", "http://a/b"], ["//user@other:81/z", "https://a/b"], ["x", "mailto:a@b"], ["#f", "mailto:a@b"],
  ["x", "foo://h/a/b"], ["/x", "foo:/a"], ["d/e", "file:///C:/a/b"], ["/d", "file:///C:/a/b"],
  ["C|/x", "file:///a/b"], ["..", "file:///C:/"], ["http://x/y", "foo:bar"],
  // origins
  ["https://user:pw@Example.com:8443/p?q#f", null], ["ftp://example.com/", null], ["ws://example.com:81/", null],
  ["file:///etc/passwd", null], ["blob:https://example.com:444/uuid", null], ["blob:foo:x", null],
  ["foo://example.com/", null], ["http://[::1]:8080/", null], ["http://0x7f.1:8080/", null],
];

function hostKind(url) {
  const afterScheme = url.href.slice(url.protocol.length);
  if (!afterScheme.startsWith("//")) return "none";
  const host = url.hostname;
  if (host === "") return "empty";
  if (host.startsWith("[")) return "ipv6";
  const special = ["http:", "https:", "ws:", "wss:", "ftp:", "file:"].includes(url.protocol);
  if (!special) return "opaque";
  if (/^\d+\.\d+\.\d+\.\d+$/.test(host)) return "ipv4";
  return "domain";
}

const rows = cases.map(([input, base]) => {
  let url = null;
  try {
    url = base === null ? new URL(input) : new URL(input, base);
  } catch {}
  return url === null
    ? { input, base, href: null, host: null, origin: null }
    : { input, base, href: url.href, host: hostKind(url), origin: url.origin };
});
process.stdout.write(JSON.stringify(rows, null, 1) + "\n");
