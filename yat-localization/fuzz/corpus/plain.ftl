-brand = Tavrin
about = About { -brand }
count = { $n ->
    [one] one task
   *[other] { COUNT($n, minimumFractionDigits: 0) } tasks
}
    .title = Tasks
