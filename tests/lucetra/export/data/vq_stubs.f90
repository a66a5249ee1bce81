! Stand-ins of the modules a generated Vorquel program uses: what the programs call,
! with the arguments they pass, and nothing done. Compiled by the exporter's tests only.
module qvutil
  implicit none
contains
  real function optreal(x, d)
    real, optional :: x, d
    optreal = 0.
    if (present(d)) optreal = d
    if (present(x)) optreal = x
  end function optreal
  function i2c(i) result(s)
    integer :: i
    character(32) :: s
    write (s, '(i0)') i
  end function i2c
  function r2c(x, f) result(s)
    real :: x
    character(*), optional :: f
    character(64) :: s
    write (s, *) x
  end function r2c
end module qvutil

module qvplot
  implicit none
contains
  subroutine ps_init()
  end subroutine ps_init
  subroutine ps_frame(k, x1, y1, x2, y2)
    integer :: k
    real :: x1, y1, x2, y2
  end subroutine ps_frame
  subroutine ps_axis(k, ax, title, glp)
    integer :: k
    character(*), optional :: ax, title
    integer, optional :: glp
  end subroutine ps_axis
  subroutine ps_plot(k, n, x, y, ci)
    integer :: k, n
    real :: x(:), y(:)
    integer, optional :: ci
  end subroutine ps_plot
end module qvplot

module vorquel
  implicit none
  type field
    real :: p = 0.
  end type field
  type surface
    real :: c = 0., r = 0., t = 0., n1 = 1., n2 = 1., dx = 0., ti = 0., as = 0.
  end type surface
  interface vq_setup
    module procedure vq_setup_field, vq_setup_surface, vq_setup_index
  end interface vq_setup
contains
  subroutine vq_init(nx, sg, lambda, fftw, nx2, sg2, unit, plot, check, prt, ps_prt)
    integer :: nx, nx2, plot
    real :: sg, sg2, lambda
    character(*) :: fftw, unit
    integer, optional :: check
    character(*), optional :: prt, ps_prt
  end subroutine vq_init
  subroutine vq_setup_field(f)
    type(field) :: f
  end subroutine vq_setup_field
  subroutine vq_setup_surface(s, type)
    type(surface) :: s
    character(*) :: type
  end subroutine vq_setup_surface
  subroutine vq_setup_index(f, n)
    type(field) :: f
    real :: n
  end subroutine vq_setup_index
  subroutine vq_gmode(f, w, c, m, n, x, y, p, ri, type)
    type(field) :: f
    real :: w, c, x, y, p, ri
    integer :: m, n
    character(*) :: type
  end subroutine vq_gmode
  subroutine vq_propagate(f, d)
    type(field) :: f
    real :: d
  end subroutine vq_propagate
  subroutine vq_transmit(f, s, side, ph)
    type(field) :: f
    type(surface) :: s
    character(*) :: side
    real :: ph
  end subroutine vq_transmit
  subroutine vq_reflect(f, s, side, ph)
    type(field) :: f
    type(surface) :: s
    character(*) :: side
    real :: ph
  end subroutine vq_reflect
  subroutine vq_interfere(a, b, c, mode, phoff)
    type(field) :: a, b, c
    character(*), optional :: mode
    real, optional :: phoff
  end subroutine vq_interfere
  subroutine vq_plot3d(f, k, title)
    type(field) :: f
    integer :: k
    character(*) :: title
  end subroutine vq_plot3d
  subroutine vq_exit()
  end subroutine vq_exit
  real function vq_power(f)
    type(field) :: f
    vq_power = f%p
  end function vq_power
end module vorquel
