// The demo's fixed members: product tree, Italian regions and provinces, agents,
// channels, and the parts of customers' names.
#pragma once

#include <array>

namespace demo {

// Constant tables from which the demo writer makes its dimension rows and draws its customers and
// sales. Their positions matter as much as their texts: an article, customer or sale refers to a
// category, region, agent or channel by its index here, and the customer kinds run parallel to the
// channels. Regions and agents are joined by equal area texts, and weights steer the random draws.
// The stamp of the demo data hashes the table definitions alone, so an edit here that changes rows
// also needs a higher DemoDataEdition.
struct TSSubcategoryContent {
  // Primary key of its table and the stem of its articles' codes: the first article under BEV01
  // becomes BEV0101. It must be unique and, with two digits added, fit a VARCHAR(10).
  const char16_t* Code;
  const char16_t* Description;
  // Five articles each.
  std::array<const char16_t*, 5> Articles;
};

// The array sizes are part of the arithmetic: WriteSales finds an article at category * 20 plus 0
// to 19, which holds only while each category has 4 subcategories of 5 articles. A list written
// too short still compiles, with null pointers or zeros at its end.
struct TSCategoryContent {
  const char16_t* Code;
  const char16_t* Description;
  // Flattened in this order, the subcategories get running indexes over all categories: the second
  // one of the second category is 1 * 4 + 1 = 5.
  std::array<TSSubcategoryContent, 4> Subcategories;
  // Sales by month, in percent of an average month: drinks sell in summer, sweets at
  // Christmas.
  std::array<int, 12> Season;
};

// Season figures are compared between categories within one month, since they serve as weights for
// an order line's category. In December they are 95, 180, 175, 130, 100 and 120, together 800, so
// wine gets 180 / 800 = 22.5 % of the lines. They shift the mix and leave the number of orders
// alone.
inline const std::array<TSCategoryContent, 6> CategoryContent{{
    {u"BEV", u"Bevande",
     {{{u"BEV01", u"Acque minerali",
        {u"Acqua naturale 1,5 l", u"Acqua frizzante 1,5 l", u"Acqua naturale 0,5 l", u"Acqua effervescente 1 l",
         u"Acqua oligominerale 2 l"}},
       {u"BEV02", u"Bibite",
        {u"Aranciata 1,5 l", u"Chinotto 1 l", u"Gassosa 1 l", u"Cola 1,5 l", u"Tè al limone 1,5 l"}},
       {u"BEV03", u"Succhi di frutta",
        {u"Succo di pesca 1 l", u"Succo di pera 1 l", u"Succo ACE 1 l", u"Spremuta d'arancia 1 l",
         u"Succo di mirtillo 0,75 l"}},
       {u"BEV04", u"Birre",
        {u"Birra chiara 33 cl", u"Birra doppio malto 50 cl", u"Birra rossa 33 cl", u"Birra analcolica 33 cl",
         u"Birra artigianale 75 cl"}}}},
     {70, 72, 85, 95, 115, 140, 160, 150, 105, 85, 78, 95}},
    {u"VIN", u"Vini e liquori",
     {{{u"VIN01", u"Vini rossi",
        {u"Chianti Classico 0,75 l", u"Barbera d'Asti 0,75 l", u"Montepulciano d'Abruzzo 0,75 l",
         u"Nero d'Avola 0,75 l", u"Valpolicella 0,75 l"}},
       {u"VIN02", u"Vini bianchi",
        {u"Soave 0,75 l", u"Vermentino 0,75 l", u"Pinot grigio 0,75 l", u"Falanghina 0,75 l",
         u"Verdicchio 0,75 l"}},
       {u"VIN03", u"Spumanti",
        {u"Prosecco 0,75 l", u"Franciacorta 0,75 l", u"Asti spumante 0,75 l", u"Lambrusco 0,75 l",
         u"Spumante brut 0,75 l"}},
       {u"VIN04", u"Liquori",
        {u"Limoncello 0,5 l", u"Amaro alle erbe 0,7 l", u"Grappa 0,7 l", u"Sambuca 0,7 l", u"Nocino 0,5 l"}}}},
     {85, 80, 85, 90, 90, 95, 95, 85, 95, 105, 115, 180}},
    {u"DOL", u"Dolciario",
     {{{u"DOL01", u"Biscotti",
        {u"Frollini 700 g", u"Biscotti integrali 500 g", u"Cantucci 250 g", u"Savoiardi 400 g",
         u"Wafer 175 g"}},
       {u"DOL02", u"Cioccolato",
        {u"Cioccolato fondente 100 g", u"Cioccolato al latte 100 g", u"Gianduiotti 250 g",
         u"Crema spalmabile 400 g", u"Cioccolatini assortiti 200 g"}},
       {u"DOL03", u"Caramelle",
        {u"Caramelle alla frutta 200 g", u"Liquirizia 100 g", u"Gelatine 175 g", u"Caramelle mou 150 g",
         u"Confetti 500 g"}},
       {u"DOL04", u"Merendine",
        {u"Merendine al cacao 300 g", u"Crostatine 240 g", u"Pan di Spagna 400 g", u"Panettone 1 kg",
         u"Colomba 750 g"}}}},
     {95, 90, 100, 110, 85, 70, 60, 55, 90, 105, 125, 175}},
    {u"PAS", u"Pasta e riso",
     {{{u"PAS01", u"Pasta secca",
        {u"Spaghetti 500 g", u"Penne rigate 500 g", u"Fusilli 500 g", u"Rigatoni 500 g", u"Linguine 500 g"}},
       {u"PAS02", u"Pasta fresca",
        {u"Tagliatelle all'uovo 250 g", u"Tortellini 250 g", u"Gnocchi 500 g", u"Ravioli ricotta 250 g",
         u"Lasagne all'uovo 500 g"}},
       {u"PAS03", u"Riso",
        {u"Riso Carnaroli 1 kg", u"Riso Arborio 1 kg", u"Riso Vialone nano 1 kg", u"Riso integrale 1 kg",
         u"Riso basmati 1 kg"}},
       {u"PAS04", u"Farine",
        {u"Farina 00 1 kg", u"Farina di semola 1 kg", u"Farina integrale 1 kg", u"Farina di mais 500 g",
         u"Farina manitoba 1 kg"}}}},
     {105, 100, 100, 100, 95, 90, 85, 80, 100, 105, 110, 130}},
    {u"CON", u"Conserve",
     {{{u"CON01", u"Pomodoro",
        {u"Passata di pomodoro 700 g", u"Pelati 400 g", u"Polpa di pomodoro 400 g", u"Concentrato 200 g",
         u"Pomodorini 400 g"}},
       {u"CON02", u"Legumi",
        {u"Ceci 400 g", u"Fagioli borlotti 400 g", u"Lenticchie 400 g", u"Piselli 400 g",
         u"Fagioli cannellini 400 g"}},
       {u"CON03", u"Tonno",
        {u"Tonno all'olio 3x80 g", u"Tonno al naturale 3x80 g", u"Filetti di sgombro 125 g",
         u"Alici 100 g", u"Salmone 160 g"}},
       {u"CON04", u"Sottoli",
        {u"Carciofini 280 g", u"Funghi porcini 280 g", u"Olive verdi 300 g", u"Peperoni 280 g",
         u"Giardiniera 300 g"}}}},
     {100, 95, 100, 100, 100, 105, 105, 95, 100, 100, 100, 100}},
    {u"LAT", u"Lattiero-caseari",
     {{{u"LAT01", u"Formaggi freschi",
        {u"Mozzarella 125 g", u"Ricotta 250 g", u"Stracchino 200 g", u"Mascarpone 250 g", u"Burrata 200 g"}},
       {u"LAT02", u"Formaggi stagionati",
        {u"Parmigiano 24 mesi 1 kg", u"Grana 500 g", u"Pecorino romano 300 g", u"Asiago 300 g",
         u"Provolone 500 g"}},
       {u"LAT03", u"Yogurt",
        {u"Yogurt bianco 2x125 g", u"Yogurt alla frutta 2x125 g", u"Yogurt greco 150 g",
         u"Yogurt da bere 250 ml", u"Kefir 500 ml"}},
       {u"LAT04", u"Burro e panna",
        {u"Burro 250 g", u"Panna da cucina 200 ml", u"Panna fresca 500 ml", u"Latte intero 1 l",
         u"Latte parzialmente scremato 1 l"}}}},
     {100, 100, 100, 100, 100, 95, 90, 85, 100, 105, 105, 120}},
}};

// A null Code marks an unused place in a region with fewer than three provinces.
struct TSProvinceContent {
  const char16_t* Code;
  const char16_t* Description;
};

// A region is drawn by Weight for each customer, then one of its provinces evenly, then an agent
// of the same Area.
struct TSRegionContent {
  const char16_t* Code;
  const char16_t* Description;
  // Compared as a whole text with the agents' Area; a spelling that no agent shares would leave
  // the region's customers without an agent to draw from.
  const char16_t* Area;
  // How many of every hundred customers are in the region.
  int Weight;
  // Filled from the front, with the null places last: the customer writer counts the codes and
  // draws an index below that count. With two provinces it draws 0 or 1, so a gap in the middle
  // would be picked as if it were a province. At least one place must be filled, because a draw
  // below zero places divides by zero.
  std::array<TSProvinceContent, 3> Provinces;
};

// The weights add up to 100, which lets them read as percentages; the draw itself uses their real
// sum, so another total would work too. The order of the rows decides which region a given random
// number falls on.
inline const std::array<TSRegionContent, 20> RegionContent{{
    {u"PIE", u"Piemonte", u"Nord-ovest", 7, {{{u"TO", u"Torino"}, {u"CN", u"Cuneo"}, {u"NO", u"Novara"}}}},
    {u"VDA", u"Valle d'Aosta", u"Nord-ovest", 1, {{{u"AO", u"Aosta"}, {nullptr, nullptr}, {nullptr, nullptr}}}},
    {u"LOM", u"Lombardia", u"Nord-ovest", 16, {{{u"MI", u"Milano"}, {u"BG", u"Bergamo"}, {u"BS", u"Brescia"}}}},
    {u"LIG", u"Liguria", u"Nord-ovest", 3, {{{u"GE", u"Genova"}, {u"SV", u"Savona"}, {u"SP", u"La Spezia"}}}},
    {u"TAA", u"Trentino-Alto Adige", u"Nord-est", 2, {{{u"TN", u"Trento"}, {u"BZ", u"Bolzano"}, {nullptr, nullptr}}}},
    {u"VEN", u"Veneto", u"Nord-est", 8, {{{u"VE", u"Venezia"}, {u"VR", u"Verona"}, {u"PD", u"Padova"}}}},
    {u"FVG", u"Friuli-Venezia Giulia", u"Nord-est", 2, {{{u"TS", u"Trieste"}, {u"UD", u"Udine"}, {nullptr, nullptr}}}},
    {u"EMR", u"Emilia-Romagna", u"Nord-est", 7, {{{u"BO", u"Bologna"}, {u"MO", u"Modena"}, {u"PR", u"Parma"}}}},
    {u"TOS", u"Toscana", u"Centro", 6, {{{u"FI", u"Firenze"}, {u"PI", u"Pisa"}, {u"SI", u"Siena"}}}},
    {u"UMB", u"Umbria", u"Centro", 2, {{{u"PG", u"Perugia"}, {u"TR", u"Terni"}, {nullptr, nullptr}}}},
    {u"MAR", u"Marche", u"Centro", 3, {{{u"AN", u"Ancona"}, {u"PU", u"Pesaro e Urbino"}, {u"MC", u"Macerata"}}}},
    {u"LAZ", u"Lazio", u"Centro", 9, {{{u"RM", u"Roma"}, {u"LT", u"Latina"}, {u"VT", u"Viterbo"}}}},
    {u"ABR", u"Abruzzo", u"Sud", 2, {{{u"AQ", u"L'Aquila"}, {u"PE", u"Pescara"}, {u"CH", u"Chieti"}}}},
    {u"MOL", u"Molise", u"Sud", 1, {{{u"CB", u"Campobasso"}, {nullptr, nullptr}, {nullptr, nullptr}}}},
    {u"CAM", u"Campania", u"Sud", 9, {{{u"NA", u"Napoli"}, {u"SA", u"Salerno"}, {u"CE", u"Caserta"}}}},
    {u"PUG", u"Puglia", u"Sud", 7, {{{u"BA", u"Bari"}, {u"LE", u"Lecce"}, {u"TA", u"Taranto"}}}},
    {u"BAS", u"Basilicata", u"Sud", 1, {{{u"PZ", u"Potenza"}, {u"MT", u"Matera"}, {nullptr, nullptr}}}},
    {u"CAL", u"Calabria", u"Sud", 3, {{{u"CS", u"Cosenza"}, {u"RC", u"Reggio Calabria"}, {u"CZ", u"Catanzaro"}}}},
    {u"SIC", u"Sicilia", u"Isole", 8, {{{u"PA", u"Palermo"}, {u"CT", u"Catania"}, {u"ME", u"Messina"}}}},
    {u"SAR", u"Sardegna", u"Isole", 3, {{{u"CA", u"Cagliari"}, {u"SS", u"Sassari"}, {nullptr, nullptr}}}},
}};

struct TSNamedContent {
  const char16_t* Code;
  const char16_t* Description;
};

// Each agent covers one or more areas.
struct TSAgentContent {
  // Written as the agent's key and copied into the customers and sales that belong to the agent.
  const char16_t* Code;
  const char16_t* Description;
  // Serves only to match agents with regions while customers are made; the agents' table has no
  // column for it.
  const char16_t* Area;
};

// The five areas used by the regions each need at least one agent here. An area with several
// agents shares its customers evenly among them, while the islands have a single agent who gets
// them all.
inline const std::array<TSAgentContent, 12> AgentContent{{
    {u"A01", u"Mario Rossi", u"Nord-ovest"},      {u"A02", u"Giulia Bianchi", u"Nord-ovest"},
    {u"A03", u"Luca Ferrari", u"Nord-ovest"},     {u"A04", u"Francesca Colombo", u"Nord-est"},
    {u"A05", u"Marco Ricci", u"Nord-est"},        {u"A06", u"Chiara Romano", u"Centro"},
    {u"A07", u"Andrea Gallo", u"Centro"},         {u"A08", u"Elena Conti", u"Centro"},
    {u"A09", u"Giuseppe Esposito", u"Sud"},       {u"A10", u"Anna De Luca", u"Sud"},
    {u"A11", u"Salvatore Greco", u"Isole"},       {u"A12", u"Valentina Marino", u"Sud"},
}};

// The index of a channel is used in three ways: it selects the row of CustomerKinds, it is stored
// in each customer, and index 0 has its quantities multiplied by four in WriteSales. Reordering
// the channels means changing these together.
struct TSChannelContent {
  const char16_t* Code;
  const char16_t* Description;
  // Discount off the list price in hundredths of a percent, and the share of customers
  // in percent.
  int DiscountBasisPoints;
  // Used as a weight, relative to the sum of all shares.
  int Share;
};

// A discount of 1200 takes 12 % off the list price, before the further 0 to 5 % drawn for each
// line: a list price of 1000 cents is sold here at 830 to 880 cents.
inline const std::array<TSChannelContent, 4> ChannelContent{{
    {u"GDO", u"Grande distribuzione", 1200, 20},
    {u"DET", u"Dettaglio tradizionale", 300, 45},
    {u"HOR", u"Ho.Re.Ca.", 500, 30},
    {u"WEB", u"Vendita online", 0, 5},
}};

// Customers' names: a kind of shop (by channel) and a family or place name.
inline const std::array<std::array<const char16_t*, 4>, 4> CustomerKinds{{
    {u"Supermercato", u"Ipermercato", u"Discount", u"Superstore"},
    {u"Alimentari", u"Bottega", u"Salumeria", u"Market"},
    {u"Bar", u"Ristorante", u"Trattoria", u"Albergo"},
    {u"Shop online", u"E-commerce", u"Spesa a casa", u"Emporio web"},
}};

// Drawn evenly and independently of the kind and the form, so two customers may get the same full
// name; their codes tell them apart.
inline const std::array<const char16_t*, 30> CustomerNames{
    u"Rossi",   u"Russo",     u"Ferrari",  u"Esposito", u"Bianchi", u"Romano",   u"Colombo", u"Ricci",
    u"Marino",  u"Greco",     u"Bruno",    u"Gallo",    u"Conti",   u"De Luca",  u"Mancini", u"Costa",
    u"Giordano", u"Rizzo",    u"Lombardi", u"Moretti",  u"Barbieri", u"Fontana", u"Santoro", u"Mariani",
    u"Rinaldi", u"Caruso",    u"Ferrara",  u"Galli",    u"Martini", u"Leone"};

// A form is joined straight to the surname, so a suffix brings its own leading space.
inline const std::array<const char16_t*, 5> CustomerForms{u"", u" S.r.l.", u" S.n.c.", u" & C.", u" S.p.A."};

}  // namespace demo
