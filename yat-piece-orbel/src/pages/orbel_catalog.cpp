// The Orbel group's messages in thirteen locales; every locale defines the same
// sixteen ids. The maker's name is never translated.
#include "yat/piece_orbel/orbel_catalog.hpp"

namespace yat::piece_orbel {

namespace {

// The raw string ends only at its ftl delimiter, so quotes and the parentheses in 501(c)(3) need
// no escaping. Every message stays on one line, since Fluent takes an unindented next line as a
// new entry. Arabic is stored in reading order; an editor may draw the Latin names elsewhere on
// the line than where they sit in the bytes.
constexpr char ftl_ar[] = R"ftl(# Strings of the Orbel settings group (src/pages/orbel_pages.cpp). Row titles are sentence case.
title = Orbel
subtitle = حول، مزيد من التطبيقات، تبرّع
about_header = حول Orbel
about_mission = مشروع Orbel منظمة غير ربحية تطوّر تطبيقات جوّال مجانية وتوزّعها من أجل الصالح العام.
about_promise = تطبيقات Orbel مجانية التنزيل والاستخدام. لا تحتوي على إعلانات أو برامج تتبّع. تموّل التبرعات والمنح التطوير والتوزيع.
website = موقع Orbel
support_header = ادعم Orbel
donate = تبرّع
donate_caption = يفتح orbel.example في متصفحك
support_footer = مشروع Orbel مؤسسة خيرية غير ربحية أمريكية بموجب 501(c)(3)، تموّلها التبرعات والمنح.
news_header = الأخبار
apps_header = مزيد من تطبيقات Orbel
apps_footer_ios = يُفتح كل تطبيق في App Store.
apps_footer_android = يُفتح كل تطبيق في Google Play.
apps_footer_other = يُفتح كل تطبيق على apps.orbel.example.
all_apps = كل تطبيقات Orbel
)ftl";

// The words left of the equals signs are the keys that orbel_pages.cpp passes to localized(), such
// as news_header, so they are not translated. Renaming one means changing it in all thirteen
// tables and at its call. The German text speaks to the reader informally (deinem), and a new
// message has to keep that form to match.
constexpr char ftl_de[] = R"ftl(# Strings of the Orbel settings group (src/pages/orbel_pages.cpp). Row titles are sentence case.
title = Orbel
subtitle = Info, weitere Apps, spenden
about_header = Über Orbel
about_mission = Das Orbel-Projekt ist eine gemeinnützige Organisation, die kostenlose Apps für das Gemeinwohl entwickelt und verbreitet.
about_promise = Orbel-Apps sind kostenlos herunterzuladen und zu nutzen. Sie enthalten weder Werbung noch Tracking-Software. Spenden und Fördermittel finanzieren Entwicklung und Verbreitung.
website = Orbel-Website
support_header = Orbel unterstützen
donate = Spenden
donate_caption = Öffnet orbel.example in deinem Browser
support_footer = Das Orbel-Projekt ist eine gemeinnützige US-Organisation nach 501(c)(3), finanziert durch Spenden und Fördermittel.
news_header = Neuigkeiten
apps_header = Weitere Orbel-Apps
apps_footer_ios = Jede App öffnet sich im App Store.
apps_footer_android = Jede App öffnet sich in Google Play.
apps_footer_other = Jede App öffnet sich auf apps.orbel.example.
all_apps = Alle Orbel-Apps
)ftl";

// These texts reach the page by different routes: title and subtitle sit on the group itself,
// about_mission and about_promise become note rows, and the keys ending in _header or _footer
// frame sections. Full sentences end with a full stop while titles and donate_caption do not, a
// pattern the other locales follow too.
constexpr char ftl_en[] = R"ftl(# Strings of the Orbel settings group (src/pages/orbel_pages.cpp). Row titles are sentence case.
title = Orbel
subtitle = About, more apps, donate
about_header = About the Orbel
about_mission = The Orbel Project is a nonprofit organization that builds and distributes free mobile apps for the public good.
about_promise = Orbel apps are free to download and use. They contain no advertising or tracking software. Donations and grants pay for development and distribution.
website = Orbel website
support_header = Support the Orbel
donate = Donate
donate_caption = Opens orbel.example in your browser
support_footer = The Orbel Project is a US 501(c)(3) nonprofit charity, funded by donations and grants.
news_header = News
apps_header = More Orbel apps
apps_footer_ios = Each app opens in the App Store.
apps_footer_android = Each app opens in Google Play.
apps_footer_other = Each app opens on apps.orbel.example.
all_apps = All Orbel apps
)ftl";

// No message takes arguments, since localized() passes nothing but the key. Fluent reads an
// opening brace as the start of a placeable, so a literal brace cannot simply be typed into a
// text. The reader is addressed with the familiar tu, also in the imperative Apoya.
constexpr char ftl_es[] = R"ftl(# Strings of the Orbel settings group (src/pages/orbel_pages.cpp). Row titles are sentence case.
title = Orbel
subtitle = Información, más apps, donar
about_header = Acerca de Orbel
about_mission = El Proyecto Orbel es una organización sin ánimo de lucro que crea y distribuye apps móviles gratuitas para el bien común.
about_promise = Las apps de Orbel son gratuitas de descargar y usar. No contienen publicidad ni software de seguimiento. Las donaciones y subvenciones pagan el desarrollo y la distribución.
website = Sitio web de Orbel
support_header = Apoya a Orbel
donate = Donar
donate_caption = Abre orbel.example en tu navegador
support_footer = El Proyecto Orbel es una organización benéfica sin ánimo de lucro 501(c)(3) de EE. UU., financiada por donaciones y subvenciones.
news_header = Noticias
apps_header = Más apps de Orbel
apps_footer_ios = Cada app se abre en la App Store.
apps_footer_android = Cada app se abre en Google Play.
apps_footer_other = Cada app se abre en apps.orbel.example.
all_apps = Todas las apps de Orbel
)ftl";

// French uses the typographic apostrophe (d’Orbel, s’ouvre), which is not ASCII and takes three
// bytes in UTF-8. The file therefore has to be saved and compiled as UTF-8, or these characters
// turn into garbage while the ASCII keys still work. The reader is addressed formally, with votre.
constexpr char ftl_fr[] = R"ftl(# Strings of the Orbel settings group (src/pages/orbel_pages.cpp). Row titles are sentence case.
title = Orbel
subtitle = À propos, autres apps, don
about_header = À propos d’Orbel
about_mission = Le projet Orbel est une organisation à but non lucratif qui crée et distribue des apps mobiles gratuites pour le bien commun.
about_promise = Les apps Orbel sont gratuites à télécharger et à utiliser. Elles ne contiennent ni publicité ni logiciel de suivi. Les dons et subventions financent le développement et la distribution.
website = Site web d’Orbel
support_header = Soutenir Orbel
donate = Faire un don
donate_caption = Ouvre orbel.example dans votre navigateur
support_footer = Le projet Orbel est un organisme caritatif américain à but non lucratif 501(c)(3), financé par des dons et des subventions.
news_header = Actualités
apps_header = Autres apps Orbel
apps_footer_ios = Chaque app s’ouvre dans l’App Store.
apps_footer_android = Chaque app s’ouvre dans Google Play.
apps_footer_other = Chaque app s’ouvre sur apps.orbel.example.
all_apps = Toutes les apps Orbel
)ftl";

// Devanagari letters take three bytes each in UTF-8, so the size of this array says little about
// how long the text looks on screen. Full sentences close with the danda (।) instead of a full
// stop, and donate_caption goes without it as in the other locales.
constexpr char ftl_hi[] = R"ftl(# Strings of the Orbel settings group (src/pages/orbel_pages.cpp). Row titles are sentence case.
title = Orbel
subtitle = परिचय, और ऐप्स, दान करें
about_header = Orbel के बारे में
about_mission = Orbel प्रोजेक्ट एक गैर-लाभकारी संगठन है जो जनहित के लिए मुफ़्त मोबाइल ऐप्स बनाता और वितरित करता है।
about_promise = Orbel ऐप्स डाउनलोड और उपयोग के लिए मुफ़्त हैं। इनमें कोई विज्ञापन या ट्रैकिंग सॉफ़्टवेयर नहीं है। दान और अनुदान विकास और वितरण का खर्च उठाते हैं।
website = Orbel वेबसाइट
support_header = Orbel का समर्थन करें
donate = दान करें
donate_caption = आपके ब्राउज़र में orbel.example खोलता है
support_footer = Orbel प्रोजेक्ट एक अमेरिकी 501(c)(3) गैर-लाभकारी धर्मार्थ संस्था है, जो दान और अनुदान से चलती है।
news_header = समाचार
apps_header = और Orbel ऐप्स
apps_footer_ios = हर ऐप App Store में खुलता है।
apps_footer_android = हर ऐप Google Play में खुलता है।
apps_footer_other = हर ऐप apps.orbel.example पर खुलता है।
all_apps = सभी Orbel ऐप्स
)ftl";

// The suffix is the language code of Indonesian and has nothing to do with message or element ids.
// The reader is addressed formally with Anda, and the second sentence of about_promise has no
// subject (Tanpa iklan), so it leans on the sentence before it and should not be moved alone.
constexpr char ftl_id[] = R"ftl(# Strings of the Orbel settings group (src/pages/orbel_pages.cpp). Row titles are sentence case.
title = Orbel
subtitle = Tentang, aplikasi lain, donasi
about_header = Tentang Orbel
about_mission = Proyek Orbel adalah organisasi nirlaba yang membuat dan menyebarkan aplikasi seluler gratis untuk kepentingan umum.
about_promise = Aplikasi Orbel gratis diunduh dan digunakan. Tanpa iklan atau perangkat lunak pelacak. Donasi dan hibah membiayai pengembangan dan distribusi.
website = Situs web Orbel
support_header = Dukung Orbel
donate = Donasi
donate_caption = Membuka orbel.example di browser Anda
support_footer = Proyek Orbel adalah lembaga amal nirlaba 501(c)(3) di AS, didanai oleh donasi dan hibah.
news_header = Berita
apps_header = Aplikasi Orbel lainnya
apps_footer_ios = Setiap aplikasi terbuka di App Store.
apps_footer_android = Setiap aplikasi terbuka di Google Play.
apps_footer_other = Setiap aplikasi terbuka di apps.orbel.example.
all_apps = Semua aplikasi Orbel
)ftl";

// Site addresses inside donate_caption and apps_footer_other are plain text for the reader. The
// links themselves open the maker_ constants used in orbel_pages.cpp, so moving a site means
// changing the constant and these two messages in every locale; nothing ties them together at
// compile time.
constexpr char ftl_it[] = R"ftl(# Strings of the Orbel settings group (src/pages/orbel_pages.cpp). Row titles are sentence case.
title = Orbel
subtitle = Info, altre app, dona
about_header = Informazioni su Orbel
about_mission = Il Progetto Orbel è un’organizzazione senza scopo di lucro che crea e distribuisce app mobili gratuite per il bene comune.
about_promise = Le app Orbel sono gratuite da scaricare e usare. Non contengono pubblicità né software di tracciamento. Donazioni e sovvenzioni pagano sviluppo e distribuzione.
website = Sito web di Orbel
support_header = Sostieni Orbel
donate = Dona
donate_caption = Apre orbel.example nel browser
support_footer = Il Progetto Orbel è un ente benefico senza scopo di lucro statunitense 501(c)(3), finanziato da donazioni e sovvenzioni.
news_header = Notizie
apps_header = Altre app Orbel
apps_footer_ios = Ogni app si apre nell’App Store.
apps_footer_android = Ogni app si apre in Google Play.
apps_footer_other = Ogni app si apre su apps.orbel.example.
all_apps = Tutte le app Orbel
)ftl";

// Japanese uses full-width punctuation with no space after it, and an ordinary space around Latin
// names such as Orbel. That space is part of the text, so trimming it changes what is shown. The
// commas in subtitle are the ideographic 、 and separate the same three items as in English.
constexpr char ftl_ja[] = R"ftl(# Strings of the Orbel settings group (src/pages/orbel_pages.cpp). Row titles are sentence case.
title = Orbel
subtitle = 概要、その他のアプリ、寄付
about_header = Orbel について
about_mission = Orbel プロジェクトは、公益のために無料のモバイルアプリを開発・配布する非営利団体です。
about_promise = Orbel のアプリは無料でダウンロード・利用できます。広告やトラッキングソフトウェアは含まれません。開発と配布は寄付と助成金でまかなわれています。
website = Orbel ウェブサイト
support_header = Orbel を支援
donate = 寄付する
donate_caption = ブラウザで orbel.example を開きます
support_footer = Orbel プロジェクトは、寄付と助成金で運営される米国の 501(c)(3) 非営利慈善団体です。
news_header = ニュース
apps_header = その他の Orbel アプリ
apps_footer_ios = 各アプリは App Store で開きます。
apps_footer_android = 各アプリは Google Play で開きます。
apps_footer_other = 各アプリは apps.orbel.example で開きます。
all_apps = すべての Orbel アプリ
)ftl";

// Korean particles attach straight to the Latin word before them, as in App Store에서, so no space
// belongs there. The object particle after the address in donate_caption is 을, which fits a word
// ending in a consonant; another address ending in a vowel sound would need 를.
constexpr char ftl_ko[] = R"ftl(# Strings of the Orbel settings group (src/pages/orbel_pages.cpp). Row titles are sentence case.
title = Orbel
subtitle = 정보, 다른 앱, 기부
about_header = Orbel 소개
about_mission = Orbel 프로젝트는 공익을 위해 무료 모바일 앱을 만들고 배포하는 비영리 단체입니다.
about_promise = Orbel 앱은 무료로 다운로드하고 사용할 수 있습니다. 광고나 추적 소프트웨어가 없습니다. 개발과 배포 비용은 기부금과 보조금으로 충당됩니다.
website = Orbel 웹사이트
support_header = Orbel 후원하기
donate = 기부하기
donate_caption = 브라우저에서 orbel.example을 엽니다
support_footer = Orbel 프로젝트는 기부금과 보조금으로 운영되는 미국 501(c)(3) 비영리 자선 단체입니다.
news_header = 소식
apps_header = 다른 Orbel 앱
apps_footer_ios = 각 앱은 App Store에서 열립니다.
apps_footer_android = 각 앱은 Google Play에서 열립니다.
apps_footer_other = 각 앱은 apps.orbel.example에서 열립니다.
all_apps = 모든 Orbel 앱
)ftl";

// The array name has an underscore because C++ identifiers cannot hold a hyphen; the tag pt-BR is
// given separately in orbel_locales. The wording is Brazilian, and the list has no other
// Portuguese entry.
constexpr char ftl_pt_br[] = R"ftl(# Strings of the Orbel settings group (src/pages/orbel_pages.cpp). Row titles are sentence case.
title = Orbel
subtitle = Sobre, mais apps, doar
about_header = Sobre a Orbel
about_mission = O Projeto Orbel é uma organização sem fins lucrativos que cria e distribui apps móveis gratuitos para o bem comum.
about_promise = Os apps da Orbel são gratuitos para baixar e usar. Não contêm publicidade nem software de rastreamento. Doações e subsídios pagam o desenvolvimento e a distribuição.
website = Site da Orbel
support_header = Apoie a Orbel
donate = Doar
donate_caption = Abre orbel.example no seu navegador
support_footer = O Projeto Orbel é uma instituição beneficente sem fins lucrativos 501(c)(3) dos EUA, financiada por doações e subsídios.
news_header = Novidades
apps_header = Mais apps da Orbel
apps_footer_ios = Cada app abre na App Store.
apps_footer_android = Cada app abre no Google Play.
apps_footer_other = Cada app abre em apps.orbel.example.
all_apps = Todos os apps da Orbel
)ftl";

// The name usually follows a Russian noun that carries the case ending (Проект Orbel, Сайт Orbel),
// which lets the name stay unchanged in any case. The dash in about_mission and support_footer
// stands for the verb "is", so it is not optional punctuation.
constexpr char ftl_ru[] = R"ftl(# Strings of the Orbel settings group (src/pages/orbel_pages.cpp). Row titles are sentence case.
title = Orbel
subtitle = О проекте, другие приложения, пожертвовать
about_header = О проекте Orbel
about_mission = Проект Orbel — некоммерческая организация, которая создаёт и распространяет бесплатные мобильные приложения на общее благо.
about_promise = Приложения Orbel бесплатны для загрузки и использования. В них нет рекламы и программ отслеживания. Разработку и распространение оплачивают пожертвования и гранты.
website = Сайт Orbel
support_header = Поддержать Orbel
donate = Пожертвовать
donate_caption = Открывает orbel.example в браузере
support_footer = Проект Orbel — американская некоммерческая благотворительная организация 501(c)(3), существующая на пожертвования и гранты.
news_header = Новости
apps_header = Другие приложения Orbel
apps_footer_ios = Каждое приложение открывается в App Store.
apps_footer_android = Каждое приложение открывается в Google Play.
apps_footer_other = Каждое приложение открывается на apps.orbel.example.
all_apps = Все приложения Orbel
)ftl";

// Simplified Chinese. The full-width stop and comma bring their own spacing, so sentences follow
// each other without a blank, while Latin names keep a space on both sides where they meet Chinese
// characters.
constexpr char ftl_zh_cn[] = R"ftl(# Strings of the Orbel settings group (src/pages/orbel_pages.cpp). Row titles are sentence case.
title = Orbel
subtitle = 简介、更多应用、捐赠
about_header = 关于 Orbel
about_mission = Orbel 项目是一个非营利组织，为公共利益开发和发布免费的移动应用。
about_promise = Orbel 应用可免费下载和使用，不含广告或跟踪软件。开发和发布费用由捐款和资助承担。
website = Orbel 网站
support_header = 支持 Orbel
donate = 捐赠
donate_caption = 在浏览器中打开 orbel.example
support_footer = Orbel 项目是美国 501(c)(3) 非营利慈善机构，由捐款和资助支持。
news_header = 新闻
apps_header = 更多 Orbel 应用
apps_footer_ios = 每个应用都在 App Store 中打开。
apps_footer_android = 每个应用都在 Google Play 中打开。
apps_footer_other = 每个应用都在 apps.orbel.example 上打开。
all_apps = 所有 Orbel 应用
)ftl";

// Pairs each language tag with its text; an array above has no effect until it has a row here. The
// compiler cannot notice a swapped pair, because every text is plain char data: {"de", ftl_es}
// would build and show Spanish to German readers. The rows are sorted by tag. Both the table and
// the texts have static storage, so they last as long as the program.
constexpr localization::CatalogLocale orbel_locales[] = {
    {"ar", ftl_ar},
    {"de", ftl_de},
    {"en", ftl_en},
    {"es", ftl_es},
    {"fr", ftl_fr},
    {"hi", ftl_hi},
    {"id", ftl_id},
    {"it", ftl_it},
    {"ja", ftl_ja},
    {"ko", ftl_ko},
    {"pt-BR", ftl_pt_br},
    {"ru", ftl_ru},
    {"zh-CN", ftl_zh_cn},
};

}  // namespace

// The one object other files use: localized() in orbel_pages.cpp looks every key up through it.
// The "en" given here has to be a tag present in orbel_locales. A const at namespace scope is
// private to its file by default in C++, so the declaration in the included header is what makes
// it visible elsewhere.
const localization::Catalog ORBEL_CATALOG{"yat_piece_orbel", "en", orbel_locales};

}  // namespace yat::piece_orbel
